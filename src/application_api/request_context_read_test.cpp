#include "application_api/request_context_read.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/test_support/env_guard.h"

namespace quillet::application_api {
namespace {

using application_api_types::RequestContextPart;
using application_api_types::RequestContextReadRequest;
using nlohmann::json;

TEST(RequestContextReadRequestDecoding, AcceptedForms) {
  struct Row {
    const char* arguments;
    RequestContextReadRequest expected;
  };
  const RequestContextReadRequest defaults{"j", "r", RequestContextPart::Document, 0, std::nullopt};
  const std::vector<Row> rows = {
      {R"({"job_id":"j","expected_revision":"r"})", defaults},
      {R"({"job_id":"j","expected_revision":"r","length":null})", defaults},
      {R"(["j","r","selection",4096,null])", {"j", "r", RequestContextPart::Selection, 4096, std::nullopt}},
      {R"({"job_id":"j","expected_revision":"r","part":"selection","offset":4096})",
       {"j", "r", RequestContextPart::Selection, 4096, std::nullopt}},
      {R"({"job_id":"j","expected_revision":"r","part":{"selection":null},"offset":18446744073709551615,"length":0})",
       {"j", "r", RequestContextPart::Selection, 18446744073709551615u, core::json::Size{0}}},
      // The reader bounds the page size, not the decoder.
      {R"({"job_id":"j","expected_revision":"r","length":8193})",
       {"j", "r", RequestContextPart::Document, 0, core::json::Size{8193}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.arguments);
    auto decoded = parse_request_context_read_request(json::parse(row.arguments));
    ASSERT_TRUE(decoded.has_value()) << decoded.error().details.dump();
    EXPECT_EQ(*decoded, row.expected);
  }
}

TEST(RequestContextReadRequestDecoding, RefusedForms) {
  struct Row {
    const char* arguments;
    const char* argument_error;
    const char* argument_path;
  };
  const std::vector<Row> rows = {
      {R"({"job_id":"j"})", "missing field `expected_revision`", "."},
      {R"({})", "missing field `job_id`", "."},
      {R"({"job_id":"j","expected_revision":"r","part":"Selection"})",
       "unknown variant `Selection`, expected `document` or `selection`", "part"},
      {R"({"job_id":"j","expected_revision":"r","part":null})", "invalid type: null, expected string or map", "part"},
      {R"({"job_id":"j","expected_revision":"r","page":1})",
       "unknown field `page`, expected one of `job_id`, `expected_revision`, `part`, `offset`, `length`", "page"},
      {R"({"job_id":"j","expected_revision":"r","offset":-1})", "invalid value: integer `-1`, expected u64",
       "offset"},
      {R"({"job_id":"j","expected_revision":"r","offset":1.5})", "invalid type: floating point `1.5`, expected u64",
       "offset"},
      // The record's own rule: in the array form only `part` and `offset` take defaults, so `length` must be
      // given (null for none) and a shorter array fails at its position.
      {R"(["j","r"])", "invalid length 4, expected struct RequestContextReadRequest with 5 elements", "."},
      {R"(["j","r","selection",4096])", "invalid length 4, expected struct RequestContextReadRequest with 5 elements",
       "."},
      {R"(["j"])", "invalid length 1, expected struct RequestContextReadRequest with 5 elements", "."},
      {R"(["j","r","document",0,null,1])", "invalid length 6, expected fewer elements in array", "."},
      {R"("j")", "invalid type: string \"j\", expected struct RequestContextReadRequest", "."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.arguments);
    auto decoded = parse_request_context_read_request(json::parse(row.arguments));
    ASSERT_FALSE(decoded.has_value());
    EXPECT_EQ(decoded.error().code, core::ErrorCode::InvalidArgument);
    EXPECT_EQ(decoded.error().message, "Arguments do not match the operation schema");
    EXPECT_FALSE(decoded.error().retryable);
    EXPECT_EQ(decoded.error().details, (json{{"argument_error", row.argument_error},
                                             {"argument_path", row.argument_path}}));
  }
}

TEST(RequestContextJobRecord, OnlyCanonicalJobIdsBecomePaths) {
  const quillet::test_support::EnvGuard env("QUILLET_DATA_DIR", "/data");
  auto path = request_context_job_record("123e4567-e89b-42d3-a456-426614174000");
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(path->string(), "/data/document-store/jobs/123e4567-e89b-42d3-a456-426614174000.json");
  for (const char* id : {"", "../../etc/passwd", "123E4567-E89B-42D3-A456-426614174000",
                         "{123e4567-e89b-42d3-a456-426614174000}", "123e4567e89b42d3a456426614174000",
                         "123e4567-e89b-42d3-a456-426614174000/../x"}) {
    SCOPED_TRACE(id);
    auto refused = request_context_job_record(id);
    ASSERT_FALSE(refused.has_value());
    const core::ApiError* error = core::find_api_error(refused.error());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(*error, core::ApiError::make(core::ErrorCode::NotFound,
                                           "This job has no retained invocation context; use the job_id from an "
                                           "observed request_context snapshot",
                                           false));
  }
}

}  // namespace
}  // namespace quillet::application_api
