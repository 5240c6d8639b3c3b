// Two questions asked of the model configuration in many places: whether speech recognition will deliver word
// timings, and whether a language model can serve a purpose now. Both are answered afresh on every call from the
// process's cloud model list and the model files on disk; neither fails, and nothing is cached.
#pragma once

#include <optional>
#include <string_view>

#include "cloud/cloud_model_config.h"

namespace quillet::semantic_index {

// The purposes of language-model work, in this order; each selects the LlmUsage flag of the same name.
enum class LlmPurpose { Transcription, Text, Agents };

// Whether the built-in catalogue of cloud speech models gives word timings for the model: none when the provider
// and the exact model name (byte for byte) are not in it.
std::optional<bool> cloud_speech_word_timestamps(cloud::CloudProvider provider, std::string_view model);

// True while cloud speech is disabled (local recognition always gives word timings); otherwise what the catalogue
// says of the configured model, false for a model it does not list.
bool speech_supports_word_timestamps();

// The local language model file "llm.gguf" of the models directory is a regular file of exactly its full size.
// Anything that cannot be examined counts as absent.
bool llm_model_installed();
// The language-model helper program lies beside the running executable.
bool llm_binary_installed();
// llm_model_installed, and only then llm_binary_installed.
bool local_llm_installed();

// True when the cloud chat configuration is enabled and its usage includes `purpose`; else when it routes the
// purpose to an outside harness (Codex, Claude Code or Pi, whether the configuration is enabled or not; the
// configuration is read again for this); else what `local_installed` says (the local model and its helper).
bool llm_available_for(LlmPurpose purpose, bool (*local_installed)() = local_llm_installed);

}  // namespace quillet::semantic_index
