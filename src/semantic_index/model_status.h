// What the installed models allow: speech, LLM work and semantic search, locally or in the cloud.
//
// The status answers the questions the start-up and the embedding warm-up ask: whether speech, LLM work and
// semantic search are available, and the speech variant in use.
#pragma once

#include <optional>

#include "settings/app_settings.h"

namespace quillet::semantic_index {

struct ModelStatus {
  // Cloud speech is enabled, or a local speech model variant is installed.
  bool voice_available = false;
  // The cloud LLM is enabled for some purpose, or an outside agent tool serves some purpose, or the local
  // model file "llm.gguf" and the LLM helper program are present.
  bool llm_available = false;
  // Cloud embeddings are enabled, or the local embedding model "embedding.gguf" and the LLM helper program are
  // present.
  bool can_use_semantic_search = false;
  std::optional<settings::VoiceVariant> active_voice_variant;
};

// Reads the cloud model list, the installed speech variants and the model files afresh on every call; never
// fails.
ModelStatus collect_model_status();

// The local embedding model file and the LLM helper program are both present.
bool local_embedding_present();

}  // namespace quillet::semantic_index
