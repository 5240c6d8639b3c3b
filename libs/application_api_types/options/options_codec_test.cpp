// The JSON forms of a memo's and a plan's options as their reads return them.
#include <gtest/gtest.h>

#include <string>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/options/options_contracts.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::decode_case;
using test_support::expect_refusals;

const std::string& processing_text() {
  static const std::string text = json::to_text(ProcessingOptions{});
  return text;
}

TEST(OptionsCodec, MemoOptions) {
  const std::string written =
      R"({"memo_id":"m","revision":"r","processing":)" + processing_text() + R"(,"custom_action_text":""})";
  for (const std::string& input :
       {R"({"extra":5,"custom_action_text":"","processing":)" + processing_text() + R"(,"revision":"r","memo_id":"m"})",
        R"(["m","r",)" + processing_text() + R"(,""])"}) {
    SCOPED_TRACE(input);
    EXPECT_EQ(json::to_text(decode_case<MemoOptions>(input)), written);
  }
  expect_refusals<MemoOptions>({
      {R"({"memo_id":"m","revision":"r","processing":)" + processing_text() + "}",
       "missing field `custom_action_text`", "."},
      {R"({"memo_id":"m","revision":"r","processing":)" + processing_text() + R"(,"custom_action_text":null})",
       "invalid type: null, expected a string", "custom_action_text"},
      {R"({"processing":{"use_style":false,"extra":1}})",
       "unknown field `extra`, expected one of `use_style`, `use_translate`, `use_subtitles`, `all_disabled`, "
       "`style`, `target_language`, `source_language`",
       "processing.extra"},
      {R"(["m","r",)" + processing_text() + "]", "invalid length 3, expected struct MemoOptions with 4 elements",
       "."},
      {R"(["m","r",)" + processing_text() + R"(,"",""])", "invalid length 5, expected fewer elements in array",
       "."},
      {R"("m")", "invalid type: string \"m\", expected struct MemoOptions", "."},
  });
}

TEST(OptionsCodec, PlanOptions) {
  const std::string written = R"({"plan_id":"p","revision":"o1","memo_id":"m","owner_revision":"r",)"
                              R"("target":{"kind":"memo"},"custom_action_text":"","action_text_source":"other"})";
  const auto options = decode_case<PlanOptions>(
      R"({"action_text_source":"other","custom_action_text":"","target":{"kind":"memo"},"owner_revision":"r",)"
      R"("memo_id":"m","revision":"o1","plan_id":"p","note":[1]})");
  EXPECT_EQ(json::to_text(options), written);
  const json::Json value = json::to_value(options);
  EXPECT_EQ(value.size(), 7u);
  EXPECT_EQ(value["target"], (json::Json{{"kind", "memo"}}));
  auto again = json::decode_value<PlanOptions>(value);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(*again, options);
  EXPECT_EQ(json::to_text(decode_case<PlanOptions>(
                R"(["p","o1","m","r",{"kind":"selection","selection_id":"s"},"x","selection_override"])")),
            R"({"plan_id":"p","revision":"o1","memo_id":"m","owner_revision":"r",)"
            R"("target":{"kind":"selection","selection_id":"s"},"custom_action_text":"x",)"
            R"("action_text_source":"selection_override"})");
  expect_refusals<PlanOptions>({
      {R"({"plan_id":"p","revision":"o1","memo_id":"m","custom_action_text":"","action_text_source":"memo"})",
       "missing field `owner_revision`", "."},
      {R"({"revision":3,"memo_id":"m"})", "invalid type: integer `3`, expected a string", "revision"},
      {R"(["p","o1","m","r",{"kind":"memo"},""])", "invalid length 6, expected struct PlanOptions with 7 elements",
       "."},
      {R"(null)", "invalid type: null, expected struct PlanOptions", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
