#include "application_api/request_context_read.h"

#include "application_api/arguments.h"
#include "core/text.h"
#include "core/uuid.h"
#include "documents/store/paths.h"

namespace quillet::application_api {

std::expected<application_api_types::RequestContextReadRequest, core::ApiError> parse_request_context_read_request(
    nlohmann::json arguments) {
  return parse_operation_arguments<application_api_types::RequestContextReadRequest>(std::move(arguments));
}

core::Result<std::filesystem::path> request_context_job_record(std::string_view job_id) {
  if (!core::Uuid::parse_canonical(job_id)) {
    return core::api_failure(
        core::ErrorCode::NotFound,
        "This job has no retained invocation context; use the job_id from an observed request_context snapshot");
  }
  return documents::document_store_dir() / "jobs" / core::concat({job_id, ".json"});
}

}  // namespace quillet::application_api
