// What models the application can use: speech (cloud or a local variant), an LLM (cloud or the local model
// file), and embeddings for semantic search (cloud, or the local embedding model with the LLM helper program).
#pragma once

#include <optional>

#include "settings/app_settings.h"

namespace quillet::semantic_index {

struct ModelStatus {
  bool voice_available = false;          // cloud speech enabled, or a local speech variant installed
  bool llm_available = false;            // the cloud LLM enabled, or the local "llm.gguf" present
  bool can_use_semantic_search = false;  // cloud embeddings enabled, or "embedding.gguf" and the helper present
  std::optional<settings::VoiceVariant> active_voice_variant;
};

// Reads the cloud model list, the installed speech variants and the model files afresh on every call.
ModelStatus collect_model_status();

}  // namespace quillet::semantic_index
