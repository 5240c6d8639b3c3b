#include "application_api/failure_conversion.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "core/log.h"
#include "llm_provider/model_failures.h"

namespace quillet::application_api {

namespace {

using core::ApiError;
using core::ErrorCode;
using llm_provider::ModelFailureKind;

bool is_model_failure(const core::Error& error, ModelFailureKind kind) {
  const auto* failure = error.find<llm_provider::ModelFailure>();
  return failure != nullptr && failure->kind == kind;
}

ApiError model_error(ErrorCode code, const char* message, bool retryable, const char* kind) {
  return ApiError::make(code, message, retryable, nlohmann::json{{"kind", kind}});
}

}  // namespace

ApiError api_error_from_error_with(core::log::Logger* logger, core::Error error) {
  if (is_model_failure(error, ModelFailureKind::InvalidResult)) {
    return model_error(ErrorCode::ValidationFailed,
                       "The analysis returned an action instead of its JSON result. Keep the analysis goal focused on "
                       "the supplied evidence; application operations belong to the caller. No analysis result was "
                       "committed.",
                       false, "model_invalid_response");
  }
  if (error.find<llm_provider::OutputLimitExceeded>() != nullptr ||
      is_model_failure(error, ModelFailureKind::OutputLimit)) {
    return model_error(ErrorCode::LimitExceeded,
                       "The model could not complete its response within the output allowance. Partial output was "
                       "discarded.",
                       false, "model_output_limit");
  }
  if (is_model_failure(error, ModelFailureKind::ContextLimit)) {
    return model_error(ErrorCode::LimitExceeded,
                       "The model context cannot fit this request even after partitioning. Shorten the instructions "
                       "or choose a model with a larger context.",
                       false, "model_context_limit");
  }
  if (is_model_failure(error, ModelFailureKind::Unavailable)) {
    return model_error(ErrorCode::CapabilityUnavailable,
                       "The model is unavailable. Check its setup or connection before resuming.", true,
                       "model_unavailable");
  }
  if (const ApiError* carried = core::find_api_error(error)) return *carried;
  QUILLET_LOG_WITH(logger, core::log::Level::Warn, "quillet::application_api", "Application API operation failed");
  return ApiError::make(ErrorCode::IoError, "The application could not complete this operation", false);
}

ApiError api_error_from_error(core::Error error) {
  return api_error_from_error_with(core::log::installed_logger(), std::move(error));
}

std::unexpected<core::Error> api_failure_from_error(core::Error error) {
  return std::unexpected(core::into_error(api_error_from_error(std::move(error))));
}

}  // namespace quillet::application_api
