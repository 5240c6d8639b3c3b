// The JSON forms of a retained processing output, its application state and the request that names it.
#include <gtest/gtest.h>

#include <string>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/outputs/output_records.h"
#include "core/json/codec_io.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::decode_case;
using test_support::expect_refusals;

constexpr std::string_view kOutputText = R"({"revision":"o1","byte_count":4,"sha256":"aa"})";
constexpr std::string_view kOriginalText = R"({"revision":"g1","byte_count":2,"sha256":"bb"})";

std::string output_with(std::string_view application, std::string_view extra = "") {
  std::string text = R"({"session_id":"s","revision":"r","application":)" + std::string(application) +
                     R"(,"can_apply":true,"text_format":"markdown","output_text":)" + std::string(kOutputText) +
                     R"(,"original_text":)" + std::string(kOriginalText) + R"(,"completion_status":"completed")";
  if (!extra.empty()) text += "," + std::string(extra);
  return text + "}";
}

TEST(OutputSnapshotCodec, AcceptedSnapshotsWriteEveryKey) {
  const std::string written = R"({"session_id":"s","revision":"r","memo_id":null,"application":"applied",)"
                              R"("can_apply":true,"text_format":"markdown","output_text":)" +
                              std::string(kOutputText) + R"(,"original_text":)" + std::string(kOriginalText) +
                              R"(,"completion_status":"completed","warning_message":null})";
  for (const std::string& input : {output_with(R"("applied")"), output_with(R"({"applied":null})", R"("note":1)"),
                                   R"(["s","r",null,"applied",true,"markdown",)" + std::string(kOutputText) + "," +
                                       std::string(kOriginalText) + R"(,"completed",null])"}) {
    SCOPED_TRACE(input);
    const auto snapshot = decode_case<OutputSnapshot>(input);
    EXPECT_EQ(json::to_text(snapshot), written);
    auto again = json::decode_value<OutputSnapshot>(json::to_value(snapshot));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, snapshot);
  }
  quillet::test_support::expect_names_round_trip<OutputApplicationState>();
}

TEST(OutputSnapshotCodec, RefusedInputs) {
  expect_refusals<OutputSnapshot>({
      {output_with(R"("done")"), "unknown variant `done`, expected one of `pending`, `applied`, `review_draft`",
       "application"},
      {output_with(R"({"applied":1})"), "invalid type: integer `1`, expected unit", "application.applied"},
      {output_with(R"({})"), "invalid value: map, expected map with a single key", "application"},
      {output_with(R"(true)"), "invalid type: boolean `true`, expected string or map", "application"},
      {output_with(R"("pending")", R"("can_apply":1)"), "invalid type: integer `1`, expected a boolean",
       "can_apply"},
      {R"({"session_id":"s","revision":"r","application":"pending","can_apply":true,"text_format":"markdown"})",
       "missing field `output_text`", "."},
      {R"(["s","r",null,"applied",true,"markdown"])",
       "invalid length 6, expected struct OutputSnapshot with 10 elements", "."},
      {R"("s")", "invalid type: string \"s\", expected struct OutputSnapshot", "."},
  });
  EXPECT_EQ(decode_case<OutputRequest>(R"({"session_id":"s"})").session_id, "s");
  EXPECT_EQ(decode_case<OutputRequest>(R"(["s"])").session_id, "s");
  expect_refusals<OutputRequest>({
      {R"({"session_id":"s","session":"t"})", "unknown field `session`, expected `session_id`", "session"},
      {R"({})", "missing field `session_id`", "."},
      {R"([])", "invalid length 0, expected struct OutputRequest with 1 element", "."},
      {R"(["s","t"])", "invalid length 2, expected fewer elements in array", "."},
      {R"(1)", "invalid type: integer `1`, expected struct OutputRequest", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
