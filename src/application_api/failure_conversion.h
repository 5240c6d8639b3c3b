// The single conversion of a plain failure into the ApiError an application operation returns.
#pragma once

#include "core/api_error.h"
#include "core/error.h"

namespace quillet::core::log {
class Logger;
}

namespace quillet::application_api {

// Turns `error` into an ApiError; never fails. The first matching test decides, each looking at the error and
// every cause (payload types from llm_provider/model_failures.h):
//   1. ModelFailure of kind InvalidResult: VALIDATION_FAILED, details {"kind": "model_invalid_response"};
//   2. OutputLimitExceeded, or ModelFailure of kind OutputLimit: LIMIT_EXCEEDED, {"kind": "model_output_limit"};
//   3. ModelFailure of kind ContextLimit: LIMIT_EXCEEDED, {"kind": "model_context_limit"};
//   4. ModelFailure of kind Unavailable: CAPABILITY_UNAVAILABLE, retryable, {"kind": "model_unavailable"};
//   5. a carried ApiError (core::find_api_error): that error unchanged;
//   6. anything else: IO_ERROR "The application could not complete this operation", not retryable, details
//      null, after one WARN event "Application API operation failed" with target "quillet::application_api" and
//      no field, so that neither the failure's text nor the operation reaches the log.
// Rows 1 to 4 are not retryable unless stated, and rows 1 to 5 log nothing. Logs through the installed logger.
core::ApiError api_error_from_error(core::Error error);
// The same, logging through `logger` (nothing when it is null).
core::ApiError api_error_from_error_with(core::log::Logger* logger, core::Error error);

// The failure that carries api_error_from_error(error): for returning from a function of Result type.
std::unexpected<core::Error> api_failure_from_error(core::Error error);

}  // namespace quillet::application_api
