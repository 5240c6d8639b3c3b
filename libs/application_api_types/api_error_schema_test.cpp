#include <gtest/gtest.h>

#include "core/api_error.h"
#include "core/json/codec_io.h"
#include "core/json/write.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

// The error of every operation describes itself with the closed list of its 21 codes.
TEST(ApiErrorSchema, ClosedCodesAndFourRequiredMembers) {
  const json::Json schema = json::root_schema<core::ApiError>();
  // Compared as compact text: GCC 12 at -O3 misreads the inlined comparison of JSON values here.
  const auto text = [](const json::Json& value) { return json::write_compact(value); };
  EXPECT_EQ(text(schema["type"]), R"("object")");
  EXPECT_EQ(text(schema["additionalProperties"]), "false");
  EXPECT_EQ(text(schema["required"]), R"(["code","message","retryable","details"])");
  EXPECT_EQ(text(schema["properties"]["code"]), R"({"$ref":"#/$defs/ErrorCode"})");
  EXPECT_EQ(text(schema["properties"]["details"]), "true");
  EXPECT_EQ(text(schema["properties"]["retryable"]), R"({"type":"boolean"})");
  const json::Json& codes = schema["$defs"]["ErrorCode"];
  EXPECT_EQ(text(codes["type"]), R"("string")");
  ASSERT_EQ(codes["enum"].size(), 21u);
  EXPECT_EQ(text(codes["enum"].front()), R"("NOT_FOUND")");
  EXPECT_EQ(text(codes["enum"][2]), R"("INVALID_ARGUMENT")");
  EXPECT_EQ(text(codes["enum"].back()), R"("CANCELLED")");
  EXPECT_FALSE(codes.contains("description"));
}

}  // namespace
}  // namespace quillet::application_api_types
