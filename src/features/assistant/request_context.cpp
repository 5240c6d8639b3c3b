#include "features/assistant/request_context.h"

namespace quillet::features::assistant {

core::Result<std::vector<std::filesystem::path>> capture_request_context(
    std::string_view job_id, const application_api::PreparedContext& context) {
  if (context.capture_id != job_id) return core::fail("Voice capture ownership changed");
  std::vector<std::filesystem::path> files;
  if (context.document) files.push_back(QUILLET_TRY(application_api::job_input_path(job_id, "context-document.md")));
  if (context.selection) files.push_back(QUILLET_TRY(application_api::job_input_path(job_id, "context-selection.md")));
  return files;
}

}  // namespace quillet::features::assistant
