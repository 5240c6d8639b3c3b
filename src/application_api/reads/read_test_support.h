// Test support of the read handlers: request contexts and the ApiError of a refused call.
#pragma once

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "automation_access/request_context.h"
#include "core/api_error.h"

namespace quillet::application_api::reads::test_support {

inline automation_access::ApiRequestContext client_context(bool read_only = false) {
  automation_access::ApiRequestContext context;
  context.client_id = read_only ? "client-read-only" : "client-a";
  context.read_only = read_only;
  return context;
}

// One row of a refusal table: a call and the ApiError code and message it must be refused with.
struct RefusalCase {
  std::string name;
  std::string operation;
  nlohmann::json arguments;
  core::ErrorCode code;
  std::string message;
};

// The ApiError a call was refused with; a test failure (and an empty error) when it succeeded or failed without one.
inline core::ApiError api_refusal(const core::Result<nlohmann::json>& result) {
  if (result) {
    ADD_FAILURE() << "expected a refusal, got " << result->dump().substr(0, 300);
    return {};
  }
  const core::ApiError* e = core::find_api_error(result.error());
  if (!e) {
    ADD_FAILURE() << "not an ApiError: " << result.error().message();
    return {};
  }
  return *e;
}

}  // namespace quillet::application_api::reads::test_support
