// The two status values of a stored pipeline record: what became of the pipeline's output (`application`) and how
// the pipeline finished (`completion_status`). Each reads as its exact, case-sensitive name, or as an object whose
// single key is the name and whose value is null.
#pragma once

#include "core/json/codec.h"

namespace quillet::application_api {

// "pending", "applied", "retained_draft".
enum class PipelineApplication { Pending, Applied, RetainedDraft };
const core::json::UnitEnumSpec& describe(const PipelineApplication*);

// "success", "warning", "error".
enum class PipelineCompletionStatus { Success, Warning, Error };
const core::json::UnitEnumSpec& describe(const PipelineCompletionStatus*);

}  // namespace quillet::application_api
