// The model-selection lock of the process: every use of the models (LLM calls, transcription, embedding,
// standby loading, idle prefix preparation, the embedding warm-up) holds its shared side for the length of the
// work; the command that changes the model providers takes the exclusive side, waiting at most
// kModelSelectionWait, so that no model work runs while the providers change.
#pragma once

#include <chrono>
#include <shared_mutex>

namespace quillet::llm_provider {

inline constexpr std::chrono::seconds kModelSelectionWait{30};

// The process's lock, created on first use and never destroyed.
std::shared_timed_mutex& model_selection_lock();

}  // namespace quillet::llm_provider
