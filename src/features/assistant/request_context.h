// The files that a captured request context owns among a job's captured inputs.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "application_api/job_inputs.h"
#include "core/error.h"

namespace quillet::features::assistant {

// The context must belong to `job_id` (its capture id), else "Voice capture ownership changed". Its files:
// job_input_path(job_id, "context-document.md") when it holds a document, then job_input_path(job_id,
// "context-selection.md") when it holds a selection (a job id that is not a canonical UUID fails there).
core::Result<std::vector<std::filesystem::path>> capture_request_context(
    std::string_view job_id, const application_api::PreparedContext& context);

}  // namespace quillet::features::assistant
