// The request of `request_context.read` (a page of the text a job captured when it was invoked) and the one
// place where its job id becomes a path. The reader checks the job, the revision and the range; the request only
// carries them.
#pragma once

#include <expected>
#include <filesystem>
#include <string_view>

#include <nlohmann/json.hpp>

#include "application_api_types/request_context/request_context_read.h"
#include "core/api_error.h"
#include "core/error.h"

namespace quillet::application_api {

// Decodes the operation's arguments (an object, or an array of the five fields in order, `length` null for none):
// part "document", offset 0 and no length when absent, a null
// length as no length. Any failure gives
// INVALID_ARGUMENT "Arguments do not match the operation schema" with the reader's message and path. Touches no
// storage.
std::expected<application_api_types::RequestContextReadRequest, core::ApiError> parse_request_context_read_request(
    nlohmann::json arguments);

// The job's record, "<data directory>/document-store/jobs/<job id>.json". Job ids are UUIDs in their canonical
// lower-case form; any other id (a path such as "../x" among them) names no job and fails, before a path is
// built, with NOT_FOUND "This job has no retained invocation context; use the job_id from an observed
// request_context snapshot" (not retryable), exactly as a job without a record does.
core::Result<std::filesystem::path> request_context_job_record(std::string_view job_id);

}  // namespace quillet::application_api
