// The JSON form of the request that changes a running capture's processing choices.
#include <gtest/gtest.h>

#include <string>

#include "application_api_types/capture/capture_contracts.h"
#include "application_api_types/core_types/refusal_table.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::decode_case;
using test_support::expect_refusals;

TEST(CaptureConfigureCodec, AcceptedAndRefusedRequests) {
  const std::string processing = json::to_text(ProcessingOptions{});
  const std::string full = R"({"capture_id":"c","expected_revision":"3","processing":)" + processing +
                           R"(,"custom_action_text":"t","idempotency_key":"k"})";
  const auto with_text = decode_case<CaptureConfigureRequest>(full);
  EXPECT_EQ(with_text.custom_action_text, "t");
  for (const std::string& input :
       {R"({"capture_id":"c","expected_revision":"3","processing":)" + processing + R"(,"idempotency_key":"k"})",
        R"({"capture_id":"c","expected_revision":"3","processing":)" + processing +
            R"(,"custom_action_text":null,"idempotency_key":"k"})",
        R"(["c","3",)" + processing + R"(,null,"k"])"}) {
    SCOPED_TRACE(input);
    const auto request = decode_case<CaptureConfigureRequest>(input);
    EXPECT_EQ(request.custom_action_text, std::nullopt);
    EXPECT_EQ(request.capture_id, "c");
    EXPECT_EQ(request.idempotency_key, "k");
  }
  expect_refusals<CaptureConfigureRequest>({
      {R"({"capture_id":"c","expected_revision":"3","idempotency_key":"k"})", "missing field `processing`", "."},
      {R"({"expected_revision":"3","idempotency_key":"k"})", "missing field `capture_id`", "."},
      {R"({"session_id":"s"})",
       "unknown field `session_id`, expected one of `capture_id`, `expected_revision`, `processing`, "
       "`custom_action_text`, `idempotency_key`",
       "session_id"},
      {R"(["c","3",)" + processing + R"(,null])",
       "invalid length 4, expected struct CaptureConfigureRequest with 5 elements", "."},
      {R"(["c","3",)" + processing + R"(,null,"k",1])", "invalid length 6, expected fewer elements in array", "."},
      {R"({"expected_revision":7})", "invalid type: integer `7`, expected a string", "expected_revision"},
      {R"({"processing":{"use_style":false,"speed":1}})",
       "unknown field `speed`, expected one of `use_style`, `use_translate`, `use_subtitles`, `all_disabled`, "
       "`style`, `target_language`, `source_language`",
       "processing.speed"},
      {R"(true)", "invalid type: boolean `true`, expected struct CaptureConfigureRequest", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
