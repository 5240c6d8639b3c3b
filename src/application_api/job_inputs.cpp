#include "application_api/job_inputs.h"

#include "core/uuid.h"
#include "documents/store/paths.h"

namespace quillet::application_api {

core::Result<std::filesystem::path> job_input_path(std::string_view job_id, std::string_view extension) {
  if (!core::Uuid::parse_canonical(job_id)) return core::fail(kCapturedInputUnavailable);
  std::string name(job_id);
  name += '.';
  name += extension;
  return documents::document_store_dir() / "job-inputs" / name;
}

core::Result<ContextManifest> read_context_manifest(std::string_view job_id) {
  (void)job_id;
  return core::fail(kCapturedInputUnavailable);
}

core::Result<std::string> context_manifest_digest(const ContextManifest& manifest) {
  (void)manifest;
  return core::fail(kCapturedInputUnavailable);
}

}  // namespace quillet::application_api
