// Test support: a table of requests and how an operation's normaliser answers each, for the tests of the
// module's request types.
#pragma once

#include <initializer_list>

#include <gtest/gtest.h>

#include "application_api_types/operation_descriptor.h"
#include "core/json/parse.h"

namespace quillet::test_support {

// One request and the normaliser's answer: its canonical form, or the decoder's text and path.
struct NormaliserCase {
  const char* request;
  const char* canonical;  // null when refused
  const char* error = "";
  const char* path = ".";
};

inline void expect_normaliser_cases(application_api_types::RequestNormaliser normalise,
                                    std::initializer_list<NormaliserCase> cases) {
  for (const NormaliserCase& c : cases) {
    SCOPED_TRACE(c.request);
    auto result = normalise(*core::json::parse(c.request));
    if (c.canonical != nullptr) {
      ASSERT_TRUE(result.has_value()) << result.error().details.dump();
      EXPECT_EQ(*result, *core::json::parse(c.canonical));
      // Canonical requests normalise to themselves.
      EXPECT_EQ(normalise(*result).value(), *result);
    } else {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().code, core::ErrorCode::InvalidArgument);
      EXPECT_EQ(result.error().message, "Arguments do not match the operation schema");
      EXPECT_FALSE(result.error().retryable);
      EXPECT_EQ(result.error().details["argument_error"], c.error);
      EXPECT_EQ(result.error().details["argument_path"], c.path);
    }
  }
}

}  // namespace quillet::test_support
