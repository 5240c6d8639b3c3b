// Test support: the refusals of the API entry and its gate, the generic failure, and request contexts.
#pragma once

#include <string>

#include "automation_access/request_context.h"
#include "core/api_error.h"

namespace quillet::application_api::test_support {

inline constexpr const char* kOutsideCatalogue = "Operation is outside the public catalogue";
inline constexpr const char* kReadOnlyClient = "This client has read-only access";
inline constexpr const char* kAccessUnavailable = "External access is unavailable";
inline constexpr const char* kAccessRevoked = "Client access is disabled or revoked";

// FORBIDDEN with `message`, not retryable, details null: every refusal of the entry and the gate.
inline core::ApiError forbidden(const char* message) {
  return core::ApiError::make(core::ErrorCode::Forbidden, message, false);
}

// The conversion's answer to a failure it does not recognise.
inline core::ApiError generic_failure() {
  return core::ApiError::make(core::ErrorCode::IoError, "The application could not complete this operation", false);
}

// The ApiError a failure carries; IO_ERROR "no ApiError" when it carries none, which no test expects.
inline core::ApiError carried_api_error(const core::Error& error) {
  const core::ApiError* carried = core::find_api_error(error);
  return carried ? *carried : core::ApiError::make(core::ErrorCode::IoError, "no ApiError", false);
}

// A caller inside the program.
inline automation_access::ApiRequestContext internal_caller(std::string client_id = "internal:native-ui") {
  automation_access::ApiRequestContext context;
  context.client_id = std::move(client_id);
  return context;
}

// An automation socket client.
inline automation_access::ApiRequestContext outside_caller(std::string client_id, bool read_only = false) {
  automation_access::ApiRequestContext context;
  context.client_id = std::move(client_id);
  context.read_only = read_only;
  context.automation_caller = true;
  return context;
}

}  // namespace quillet::application_api::test_support
