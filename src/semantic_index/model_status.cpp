#include "semantic_index/model_status.h"

#include <filesystem>
#include <string_view>
#include <system_error>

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

// The LLM helper program, which is installed beside the main program.
bool helper_program_present() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return !ec && fs::is_regular_file(exe.parent_path() / "ravelin", ec);
}

}  // namespace

ModelStatus collect_model_status() {
  ModelStatus status;
  status.voice_available = settings::cloud_model_for_kind(cloud::CloudModelKind::Speech).enabled ||
                           !settings::installed_voice_variants().empty();
  status.llm_available =
      settings::cloud_model_for_kind(cloud::CloudModelKind::Llm).enabled || model_file_present("llm.gguf");
  status.can_use_semantic_search = settings::cloud_model_for_kind(cloud::CloudModelKind::Embedding).enabled ||
                                   (model_file_present("embedding.gguf") && helper_program_present());
  status.active_voice_variant = settings::active_voice_variant();
  return status;
}

}  // namespace quillet::semantic_index
