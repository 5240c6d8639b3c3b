#include "semantic_index/model_status.h"

#include <filesystem>
#include <string_view>
#include <system_error>
#include <variant>

#include "semantic_index/model_availability.h"
#include "settings/cloud_models.h"
#include "settings/voice_variant.h"
#include "slots/model_paths.h"

namespace quillet::semantic_index {

namespace fs = std::filesystem;

namespace {

bool model_file_present(std::string_view name) {
  auto path = slots::model_file_path(name);
  std::error_code ec;
  return path && fs::is_regular_file(*path, ec);
}

bool any_purpose(const cloud::LlmUsage& usage) { return usage.transcription || usage.text || usage.agents; }

}  // namespace

bool local_embedding_present() { return model_file_present("embedding.gguf") && llm_binary_installed(); }

ModelStatus collect_model_status() {
  using cloud::CloudModelKind;
  ModelStatus status;
  const auto speech = settings::cloud_model_for_kind(CloudModelKind::Speech);
  const auto llm = settings::cloud_model_for_kind(CloudModelKind::Llm);
  const auto embedding = settings::cloud_model_for_kind(CloudModelKind::Embedding);

  status.voice_available = speech.enabled || !settings::installed_voice_variants().empty();
  const bool outside_tool = llm.harness && !std::holds_alternative<cloud::ApplicationBackend>(llm.harness->backend) &&
                            any_purpose(llm.harness->usage);
  status.llm_available = (llm.enabled && any_purpose(llm.usage)) || outside_tool ||
                         (model_file_present("llm.gguf") && llm_binary_installed());
  status.can_use_semantic_search = embedding.enabled || local_embedding_present();
  status.active_voice_variant = settings::active_voice_variant();
  return status;
}

}  // namespace quillet::semantic_index
