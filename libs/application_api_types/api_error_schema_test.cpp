#include <gtest/gtest.h>

#include "core/api_error.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

// The error of every operation describes itself with the closed list of its 21 codes.
TEST(ApiErrorSchema, ClosedCodesAndFourRequiredMembers) {
  const json::Json schema = json::root_schema<core::ApiError>();
  EXPECT_EQ(schema["type"], "object");
  EXPECT_EQ(schema["additionalProperties"], false);
  EXPECT_EQ(schema["required"], *json::parse(R"(["code","message","retryable","details"])"));
  EXPECT_EQ(schema["properties"]["code"], *json::parse(R"({"$ref":"#/$defs/ErrorCode"})"));
  EXPECT_EQ(schema["properties"]["details"], json::Json(true));
  EXPECT_EQ(schema["properties"]["retryable"], *json::parse(R"({"type":"boolean"})"));
  const json::Json& codes = schema["$defs"]["ErrorCode"];
  EXPECT_EQ(codes["type"], "string");
  ASSERT_EQ(codes["enum"].size(), 21u);
  EXPECT_EQ(codes["enum"].front(), "NOT_FOUND");
  EXPECT_EQ(codes["enum"][2], "INVALID_ARGUMENT");
  EXPECT_EQ(codes["enum"].back(), "CANCELLED");
  EXPECT_FALSE(codes.contains("description"));
}

}  // namespace
}  // namespace quillet::application_api_types
