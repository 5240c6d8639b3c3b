// ApiError and its code, and the provider write state of a conflict resolution, read from JSON values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application_api_types/conflicts/conflicts.h"
#include "application_api_types/core_types/refusal_table.h"
#include "core/api_error.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using core::ApiError;
using core::ErrorCode;

constexpr const char* kAllCodes =
    "`NOT_FOUND`, `FORBIDDEN`, `INVALID_ARGUMENT`, `REVISION_CONFLICT`, `EDITOR_DIRTY`, `EDITOR_BUSY`, "
    "`VALIDATION_FAILED`, `RELATED_DATA_LOSS`, `DRAFT_SESSION_EXPIRED`, `DRAFT_CAPABILITY_UNAVAILABLE`, "
    "`REQUIRES_SAVED_MEMO`, `NOT_A_DRAFT`, `ALREADY_SAVED`, `STALE_CONFLICT`, `APP_NOT_RUNNING`, "
    "`CAPABILITY_UNAVAILABLE`, `BUSY`, `LIMIT_EXCEEDED`, `IDEMPOTENCY_CONFLICT`, `IO_ERROR`, `CANCELLED`";

TEST(ApiErrorCodec, DetailsAreCopiedUnchanged) {
  for (const char* details : {"null", R"({"b":[1,2],"a":"x"})", "[1,\"two\",null]", "\"text\"", "-2.5", "7"}) {
    SCOPED_TRACE(details);
    const std::string input =
        std::string(R"({"code":"BUSY","message":"m","retryable":true,"details":)") + details + "}";
    const ApiError decoded = test_support::decode_case<ApiError>(input);
    EXPECT_EQ(decoded.code, ErrorCode::Busy);
    EXPECT_EQ(decoded.message, "m");
    EXPECT_TRUE(decoded.retryable);
    EXPECT_TRUE(json::json_equal(decoded.details, test_support::parse_case(details)));
  }
  const ApiError from_array = test_support::decode_case<ApiError>(R"(["BUSY","m",true,null])");
  EXPECT_EQ(from_array.code, ErrorCode::Busy);
  EXPECT_TRUE(from_array.details.is_null());
  EXPECT_EQ(test_support::decode_case<ApiError>(R"({"code":{"BUSY":null},"message":"m","retryable":false,"details":1})")
                .code,
            ErrorCode::Busy);
}

TEST(ApiErrorCodec, Refusals) {
  test_support::expect_refusals<ApiError>({
      {R"({"code":"BUSY","message":"m","retryable":true})", "missing field `details`", "."},
      {R"({"code":"BUSY","message":"m","details":null})", "missing field `retryable`", "."},
      {R"({"code":"busy","message":"m","retryable":true,"details":null})",
       std::string("unknown variant `busy`, expected one of ") + kAllCodes, "code"},
      {R"({"code":{"BUSY":{}},"message":"m","retryable":true,"details":null})", "invalid type: map, expected unit",
       "code.BUSY"},
      {R"({"code":16,"message":"m","retryable":true,"details":null})",
       "invalid type: integer `16`, expected string or map", "code"},
      {R"({"code":"BUSY","message":"m","retryable":"true","details":null})",
       "invalid type: string \"true\", expected a boolean", "retryable"},
      {R"({"code":"BUSY","message":null,"retryable":true,"details":null})", "invalid type: null, expected a string",
       "message"},
      {R"({"code":"BUSY","message":"m","retryable":true,"details":null,"hint":1})",
       "unknown field `hint`, expected one of `code`, `message`, `retryable`, `details`", "hint"},
      {R"(["BUSY","m",true])", "invalid length 3, expected struct ApiError with 4 elements", "."},
      {R"(["BUSY","m",true,null,1])", "invalid length 5, expected fewer elements in array", "."},
      {R"("BUSY")", "invalid type: string \"BUSY\", expected struct ApiError", "."},
  });
}

TEST(ConflictProviderWriteStateCodec, NamesAndRefusals) {
  EXPECT_EQ(test_support::decode_case<ConflictProviderWriteState>(R"("verified")"),
            ConflictProviderWriteState::Verified);
  EXPECT_EQ(test_support::decode_case<ConflictProviderWriteState>(R"({"pending":null})"),
            ConflictProviderWriteState::Pending);
  test_support::expect_refusals<ConflictProviderWriteState>({
      {R"("done")", "unknown variant `done`, expected one of `not_required`, `verified`, `pending`, `unknown`",
       "."},
      {R"({"pending":{}})", "invalid type: map, expected unit", "pending"},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
