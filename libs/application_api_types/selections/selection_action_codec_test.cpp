// The JSON form of a selection action request: the tag anywhere among the keys, each variant's own keys,
// the array forms, and the text written back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/selections/selection_actions.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::decode_case;
using test_support::expect_refusals;

constexpr std::string_view kCommonKeys = R"("memo_id":"m","expected_revision":"r","idempotency_key":"k",)"
                                         R"("target":{"kind":"exact","quote":"q"})";
constexpr std::string_view kWrittenCommon = R"("memo_id":"m","text_layer":"source","expected_revision":"r",)"
                                            R"("idempotency_key":"k","target":{"kind":"exact","quote":"q"})";
constexpr std::string_view kLink = R"({"memo_id":"m2","selection_id":"s2","expected_revision":"r2"})";
constexpr std::string_view kPlanWritten = R"({"kind":"reminder","due_time":null,"alert_minutes":[],"recurrence":null})";

std::string action(std::string_view tag, std::string_view own) {
  std::string text = "{" + std::string(kCommonKeys);
  if (!own.empty()) text += "," + std::string(own);
  return text + R"(,"action":")" + std::string(tag) + R"("})";
}

std::string written(std::string_view tag, std::string_view own) {
  return R"({"action":")" + std::string(tag) + R"(",)" + std::string(kWrittenCommon) + "," + std::string(own) + "}";
}

TEST(SelectionActionCodec, DecodedRequestsWriteTheirCanonicalText) {
  test_support::expect_canonical_texts<SelectionActionRequest>({
      {action("create_comment", R"("comment":"c")"), written("create_comment", R"("comment":"c","link_to":null)")},
      {action("create_comment", R"("comment":"c","document":null)"),
       written("create_comment", R"("comment":"c","link_to":null)")},
      {action("create_link", R"("link_to":)" + std::string(kLink) + R"(,"comment":null)"),
       written("create_link", R"("link_to":)" + std::string(kLink) + R"(,"comment":null)")},
      {action("create_plan", R"("plan":{"kind":"reminder"})"),
       written("create_plan", R"("plan":)" + std::string(kPlanWritten) + R"(,"comment":null,"link_to":null)")},
      {action("create_plan", R"("plan":{"kind":"reminder"},"plan_custom_action_text":null,"comment":null)"),
       written("create_plan", R"("plan":)" + std::string(kPlanWritten) + R"(,"comment":null,"link_to":null)")},
      {action("create_plan",
              R"("plan":{"kind":"agent"},"plan_custom_action_text":"do","text_layer":{"processed":null})"),
       R"({"action":"create_plan","memo_id":"m","text_layer":"processed","expected_revision":"r",)"
       R"("idempotency_key":"k","target":{"kind":"exact","quote":"q"},"plan":{"kind":"agent","due_time":null,)"
       R"("alert_minutes":[],"recurrence":null},"comment":null,"link_to":null,"plan_custom_action_text":"do"})"},
      {R"(["create_plan","m","source","r","k",{"kind":"exact","quote":"q"},null,{"kind":"reminder"},null,null])",
       written("create_plan", R"("plan":)" + std::string(kPlanWritten) + R"(,"comment":null,"link_to":null)")},
      {R"(["create_link","m","source","r","k",["exact","q"],null,)" + std::string(kLink) + R"(,"c"])",
       written("create_link", R"("link_to":)" + std::string(kLink) + R"(,"comment":"c")")},
  });
  // The value form leaves out a document that is none, as the text form does.
  const auto without =
      decode_case<SelectionActionRequest>(action("create_comment", R"("comment":"c","document":null)"));
  EXPECT_FALSE(json::to_value(without).contains("document"));
}

TEST(SelectionActionCodec, RefusedRequests) {
  // A failure among a variant's fields is reported at the request itself.
  test_support::expect_value_and_content_refusals<SelectionActionRequest>({
      {action("create_link", R"("comment":"c")"), "missing field `link_to`", "."},
      {action("create_plan", R"("comment":"c")"), "missing field `plan`", "."},
      {action("create_comment", R"("comment":null)"), "invalid type: null, expected a string", "."},
      {action("create_comment", R"("comment":"c","plan":{"kind":"reminder"})"),
       "unknown field `plan`, expected one of `memo_id`, `text_layer`, `expected_revision`, `idempotency_key`, "
       "`target`, `document`, `comment`, `link_to`",
       "."},
      {action("CreateComment", R"("comment":"c")"),
       "unknown variant `CreateComment`, expected one of `create_plan`, `create_comment`, `create_link`", "action"},
      {action("create_comment", R"("comment":"c","text_layer":null)"), "invalid type: null, expected string or map",
       "."},
      {"{" + std::string(kCommonKeys) + R"(,"comment":"c"})", "missing field `action`", "."},
      {"[]", "missing field `action`", "."},
      // Seven fields: only the trailing defaulted value of a plan may be left off.
      {R"(["create_link","m","source","r","k",["exact","q"],null,)" + std::string(kLink) + "]",
       "invalid length 7, expected struct variant SelectionActionRequest::CreateLink with 8 elements", "."},
      {R"(["create_comment","m","source","r","k",["exact","q"],null,"c"])",
       "invalid length 7, expected struct variant SelectionActionRequest::CreateComment with 8 elements", "."},
      {R"(["create_plan","m","source","r","k",["exact","q"],null,{"kind":"reminder"}])",
       "invalid length 7, expected struct variant SelectionActionRequest::CreatePlan with 10 elements", "."},
      {R"("create_plan")", "invalid type: string \"create_plan\", expected internally tagged enum "
                           "SelectionActionRequest",
       "."},
  });
  expect_refusals<SelectionActionRequest>({
      {R"(["create_plan","m","source","r","k",["exact","q"],null,{"kind":"reminder"},null,null,null,1])",
       "invalid length 11, expected 10 elements in sequence", "."},
  });
  // Read from text, a second tag is a repeated key.
  test_support::expect_duplicate_key_in_text<SelectionActionRequest>(
      R"({"action":"create_comment","action":"create_link","memo_id":"m"})", "action");
  // Buffered content also takes the variant's position as its tag.
  json::Json positional = json::Json::parse(action("create_comment", R"("comment":"c")"));
  positional["action"] = 1;
  auto by_position = json::decode_content<SelectionActionRequest>(positional);
  ASSERT_TRUE(by_position.has_value()) << by_position.error().message;
  EXPECT_EQ(std::get<CreateCommentAction>(*by_position).comment, "c");
}

}  // namespace
}  // namespace quillet::application_api_types
