#include "application_api_types/selections/selection_actions.h"

#include <gtest/gtest.h>

#include "application_api_types/contract.h"
#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/normaliser_cases.h"
#include "application_api_types/selections/selection_removal.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

using test_support::decode_case;
using test_support::expect_normaliser_cases;
using test_support::parse_case;

// The members every action shares, as object members.
constexpr const char* kActionAddress = R"("memo_id":"m","expected_revision":"r","idempotency_key":"k",)"
                                       R"("target":{"kind":"exact","quote":"q"})";
constexpr const char* kLinkToSelection = R"({"memo_id":"m2","selection_id":"s2","expected_revision":"r2"})";

std::string typed_action(std::string_view members) {
  return std::string("{") + kActionAddress + "," + std::string(members) + "}";
}

SelectionCreateRequest address_only_flat_request() {
  SelectionCreateRequest flat;
  flat.memo_id = "m";
  flat.expected_revision = "r";
  flat.idempotency_key = "k";
  flat.target = ExactSelectionTarget{"q"};
  return flat;
}

TEST(SelectionActions, TheActionFollowsFromTheFlatMembers) {
  const SelectionLinkPrecondition link{"m2", "s2", "r2"};
  PlanCreateFields plan;
  plan.kind = PlanKind::Agent;

  SelectionCreateRequest everything = address_only_flat_request();
  everything.plan = plan;
  everything.link_to = link;
  everything.comment = " ";
  everything.plan_custom_action_text = "do";
  const auto planned = action_request_from_create_request(everything);
  ASSERT_TRUE(planned.has_value()) << planned.error().message;
  const auto& plan_action = std::get<CreatePlanAction>(*planned);
  EXPECT_EQ(plan_action.link_to, link);
  EXPECT_EQ(plan_action.comment, " ");  // a plan keeps its comment, blank or not
  EXPECT_EQ(plan_action.plan_custom_action_text, "do");
  EXPECT_EQ(create_request_from_action_request(*planned).value(), everything);

  SelectionCreateRequest linked = address_only_flat_request();
  linked.link_to = link;
  linked.comment = "see";
  linked.plan_custom_action_text = "dropped";
  const auto link_action = action_request_from_create_request(linked);
  ASSERT_TRUE(link_action.has_value());
  EXPECT_EQ(std::get<CreateLinkAction>(*link_action).comment, "see");
  linked.plan_custom_action_text.reset();
  EXPECT_EQ(create_request_from_action_request(*link_action).value(), linked);

  SelectionCreateRequest commented = address_only_flat_request();
  commented.comment = "x";
  commented.plan_custom_action_text = "dropped";
  commented.text_layer = TextLayer::Processed;
  const auto comment_action = action_request_from_create_request(commented);
  ASSERT_TRUE(comment_action.has_value());
  EXPECT_EQ(std::get<CreateCommentAction>(*comment_action),
            (CreateCommentAction{"m", TextLayer::Processed, "r", "k", ExactSelectionTarget{"q"}, {}, "x", {}}));
  commented.plan_custom_action_text.reset();
  EXPECT_EQ(create_request_from_action_request(*comment_action).value(), commented);
}

TEST(SelectionActions, RefusedConversions) {
  // No annotation: no comment, an empty one, or only Unicode white space.
  for (const std::optional<std::string>& comment :
       {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>(" \t\u3000\u00a0")}) {
    SCOPED_TRACE(comment.value_or("(none)"));
    SelectionCreateRequest flat = address_only_flat_request();
    flat.comment = comment;
    const auto refused = action_request_from_create_request(flat);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().code, core::ErrorCode::InvalidArgument);
    EXPECT_EQ(refused.error().message, "Create a plan, comment or link on the selected text");
    EXPECT_FALSE(refused.error().retryable);
    EXPECT_TRUE(refused.error().details.is_null());
  }

  // A typed comment action decodes with a blank comment and is refused only on conversion; the same comment
  // beside a link converts.
  for (const char* blank : {R"("")", R"("  ")"}) {
    const auto typed = decode_selection_action(
        parse_case(typed_action(std::string(R"("action":"create_comment","comment":)") + blank)));
    ASSERT_TRUE(typed.has_value());
    const auto refused = create_request_from_action_request(*typed);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message, "A selected comment requires nonempty text");
    EXPECT_TRUE(refused.error().details.is_null());
    const auto linked = decode_selection_action(parse_case(typed_action(
        std::string(R"("action":"create_link","link_to":)") + kLinkToSelection + R"(,"comment":)" + blank)));
    ASSERT_TRUE(linked.has_value());
    EXPECT_TRUE(create_request_from_action_request(*linked).has_value());
  }
}

TEST(SelectionActions, NormalisedTypedRequests) {
  const std::string plan_action = R"({"action":"create_plan","comment":null,"expected_revision":"r",)"
                                  R"("idempotency_key":"k","link_to":null,"memo_id":"m",)"
                                  R"("plan":{"alert_minutes":[],"due_time":null,"kind":"reminder","recurrence":null},)"
                                  R"("target":{"kind":"exact","quote":"q"},"text_layer":"source"})";
  expect_normaliser_cases(
      &normalise_request<SelectionActionRequest>,
      {
          {typed_action(R"("action":"create_plan","plan":{"kind":"reminder"})").c_str(), plan_action.c_str()},
          // Members the action does not use, and nullable ones, read as absent when null.
          {typed_action(R"("action":"create_plan","plan":["reminder",null,[],null],"document":null,"comment":null,)"
                        R"("link_to":null,"plan_custom_action_text":null,"text_layer":{"source":null})")
               .c_str(),
           plan_action.c_str()},
          {typed_action(
               R"("action":"create_plan","plan":{"kind":"agent","due_time":{"kind":"device_local",)"
               R"("date_time":"2025-01-01T09:00:00","disambiguation":"reject"}},"plan_custom_action_text":"do")")
               .c_str(),
           R"({"action":"create_plan","comment":null,"expected_revision":"r","idempotency_key":"k","link_to":null,
               "memo_id":"m","plan":{"alert_minutes":[],"due_time":{"date_time":"2025-01-01T09:00:00",
               "disambiguation":"reject","kind":"device_local"},"kind":"agent","recurrence":null},
               "plan_custom_action_text":"do","target":{"kind":"exact","quote":"q"},"text_layer":"source"})"},
          {typed_action(R"("action":"create_comment","comment":"c","text_layer":"processed","document":{"candidate":
                  {"kind":"replace","markdown":"x"},"comment_changes":[]})")
               .c_str(),
           R"({"action":"create_comment","comment":"c","document":{"candidate":{"kind":"replace","markdown":"x"},
               "text_layer":"source"},"expected_revision":"r","idempotency_key":"k","link_to":null,"memo_id":"m",
               "target":{"kind":"exact","quote":"q"},"text_layer":"processed"})"},
          // The array form: the tag, then the fields; a link action may stop after its comment.
          {(std::string(R"(["create_link","m","source","r","k",["range",0,3],null,)") + kLinkToSelection + R"(,null])")
               .c_str(),
           R"({"action":"create_link","comment":null,"expected_revision":"r","idempotency_key":"k",
               "link_to":{"expected_revision":"r2","memo_id":"m2","selection_id":"s2"},"memo_id":"m",
               "target":{"end":3,"kind":"range","start":0},"text_layer":"source"})"},
      });
}

TEST(SelectionActions, TypedRefusals) {
  const std::string plan_names =
      "one of `memo_id`, `text_layer`, `expected_revision`, `idempotency_key`, `target`, `document`, `plan`, "
      "`comment`, `link_to`, `plan_custom_action_text`";
  const std::string comment_names =
      "one of `memo_id`, `text_layer`, `expected_revision`, `idempotency_key`, `target`, `document`, `comment`, "
      "`link_to`";
  test_support::expect_refusals<SelectionActionRequest>({
      {typed_action(R"("comment":"c")"), "missing field `action`", "."},
      {typed_action(R"("action":"CREATE_PLAN")"),
       "unknown variant `CREATE_PLAN`, expected one of `create_plan`, `create_comment`, `create_link`", "action"},
      {typed_action(R"("action":1)"), "invalid type: integer `1`, expected variant identifier", "action"},
      {typed_action(R"("action":null)"), "invalid type: null, expected variant identifier", "action"},
      // Every failure of the members is reported at the request itself.
      {typed_action(R"("action":"create_comment","comment":"c","plan":{"kind":"reminder"})"),
       "unknown field `plan`, expected " + comment_names, "."},
      {typed_action(R"("action":"create_link","link_to":null)"),
       "invalid type: null, expected struct SelectionLinkPrecondition", "."},
      {typed_action(R"("action":"create_comment","comment":"c","plan_custom_action_text":"x")"),
       "unknown field `plan_custom_action_text`, expected " + comment_names, "."},
      {typed_action(R"("action":"create_plan","zz":1,"plan":{"kind":"reminder"})"),
       "unknown field `zz`, expected " + plan_names, "."},
      {R"({"action":"create_plan","expected_revision":"r","idempotency_key":"k","target":["exact","q"]})",
       "missing field `memo_id`", "."},
      {typed_action(R"("action":"create_plan")"), "missing field `plan`", "."},
      {typed_action(R"("action":"create_plan","plan":{"kind":"task"})"),
       "unknown variant `task`, expected `reminder` or `agent`", "."},
      {typed_action(R"("action":"create_comment","comment":"c","text_layer":"Source")"),
       "unknown variant `Source`, expected `source` or `processed`", "."},
      {typed_action(R"("action":"create_comment","comment":"c","text_layer":{})"),
       "invalid value: map, expected map with a single key", "."},
      {typed_action(R"("action":"create_comment","comment":5)"), "invalid type: integer `5`, expected a string", "."},
      {R"({"action":"create_comment","memo_id":"m","expected_revision":"r","idempotency_key":"k",
          "target":{"kind":"word"},"comment":"c"})",
       "unknown variant `word`, expected `exact` or `range`", "."},
      {R"("create_plan")",
       "invalid type: string \"create_plan\", expected internally tagged enum SelectionActionRequest", "."},
      {"[]", "missing field `action`", "."},
      {R"([5])", "invalid type: integer `5`, expected variant identifier", "[0]"},
      {R"(["create_plan","m","source","r","k",["exact","q"],null,["reminder",null,[],null]])",
       "invalid length 7, expected struct variant SelectionActionRequest::CreatePlan with 10 elements", "."},
      {R"(["create_comment","m","source","r","k",["exact","q"]])",
       "invalid length 6, expected struct variant SelectionActionRequest::CreateComment with 8 elements", "."},
      {R"(["create_link","m"])",
       "invalid length 2, expected struct variant SelectionActionRequest::CreateLink with 8 elements", "."},
      {R"(["create_comment","m","source","r","k",["exact","q"],null,"c",null,1])",
       "invalid length 9, expected 8 elements in sequence", "."},
  });
}

TEST(SelectionActions, ContentRulesInsideTheAction) {
  // The members are read as buffered content: a nested tag may be its variant's position and a unit value `{}`.
  const auto typed = decode_case<SelectionActionRequest>(
      typed_action(R"("action":"create_plan","plan":{"kind":"agent","due_time":{"kind":1,"rfc3339":"t"}},)"
                   R"("text_layer":{"processed":{}})"));
  const auto& plan_action = std::get<CreatePlanAction>(typed);
  EXPECT_EQ(plan_action.text_layer, TextLayer::Processed);
  ASSERT_TRUE(plan_action.plan.due_time.has_value());
  EXPECT_EQ(plan_action.plan.due_time->index(), 1u);
  // The same target read directly, as selections.update reads it, takes only the tag's name.
  test_support::expect_refusals<SelectionUpdateRequest>({
      {R"({"memo_id":"m","selection_id":"s","expected_revision":"r","idempotency_key":"k",
          "target":{"kind":1,"start":0,"end":1}})",
       "invalid type: integer `1`, expected variant identifier", "target.kind"},
  });
}

TEST(SelectionActions, FlatRequests) {
  const std::string names =
      "one of `memo_id`, `text_layer`, `expected_revision`, `idempotency_key`, `target`, `comment`, `plan`, "
      "`plan_custom_action_text`, `link_to`, `document`";
  test_support::expect_refusals<SelectionCreateRequest>({
      {R"({"action":"create_plan"})", "unknown field `action`, expected " + names, "action"},
      // Here the path goes down to the value.
      {typed_action(R"("plan":{"kind":"task"})"), "unknown variant `task`, expected `reminder` or `agent`",
       "plan.kind"},
      {typed_action(R"("target":{"kind":"range","start":-1,"end":2})"), "invalid value: integer `-1`, expected usize",
       "target"},
      {R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k"})", "missing field `target`", "."},
      {R"(["m","source","r","k",["exact","q"],null,null,null])",
       "invalid length 8, expected struct SelectionCreateRequest with 10 elements", "."},
      {R"(["m","source","r","k",["exact","q"],null,null,null,null,null,1])",
       "invalid length 11, expected fewer elements in array", "."},
      {"true", "invalid type: boolean `true`, expected struct SelectionCreateRequest", "."},
  });
  // Written with null for an absent comment, plan and link, without the custom text and document.
  EXPECT_EQ(json::to_text(address_only_flat_request()),
            R"({"memo_id":"m","text_layer":"source","expected_revision":"r","idempotency_key":"k",)"
            R"("target":{"kind":"exact","quote":"q"},"comment":null,"plan":null,"link_to":null})");
  EXPECT_EQ(decode_case<SelectionCreateRequest>(R"(["m","source","r","k",["exact","q"],null,null,null,null])"),
            address_only_flat_request());

  SelectionCreateRequest full = address_only_flat_request();
  full.comment = "c";
  full.plan = PlanCreateFields{PlanKind::Agent, std::nullopt, {5}, PlanRecurrence{}};
  full.plan_custom_action_text = "do";
  full.link_to = SelectionLinkPrecondition{"m2", "s2", "r2"};
  full.document = MemoDocumentUpdate{TextLayer::Processed, ReplaceCandidate{"x"}, {{"s", std::nullopt}}};
  test_support::expect_round_trip(full);
  test_support::expect_round_trip(
      SelectionActionRequest{CreatePlanAction{"m", TextLayer::Processed, "r", "k", RangeSelectionTarget{1, 2},
                                              full.document, *full.plan, "c", full.link_to, "do"}});
  test_support::expect_round_trip(SelectionActionRequest{CreateLinkAction{
      "m", TextLayer::Processed, "r", "k", ExactSelectionTarget{"q"}, full.document, *full.link_to, "c"}});
  test_support::expect_round_trip(SelectionActionRequest{CreateCommentAction{
      "m", TextLayer::Processed, "r", "k", ExactSelectionTarget{"q"}, full.document, "c", full.link_to}});
}

TEST(SelectionActions, Schema) {
  const json::Json root = json::root_schema<SelectionActionRequest>();
  ASSERT_EQ(root["oneOf"].size(), 3u);
  const json::Json& plan = root["oneOf"][0];
  const json::Json& comment = root["oneOf"][1];
  const json::Json& link = root["oneOf"][2];
  EXPECT_EQ(plan["properties"]["action"], (json::Json{{"type", "string"}, {"const", "create_plan"}}));
  EXPECT_EQ(plan["required"],
            json::Json::array({"action", "memo_id", "expected_revision", "idempotency_key", "target", "plan"}));
  EXPECT_EQ(comment["required"],
            json::Json::array({"action", "memo_id", "expected_revision", "idempotency_key", "target", "comment"}));
  EXPECT_EQ(link["required"],
            json::Json::array({"action", "memo_id", "expected_revision", "idempotency_key", "target", "link_to"}));
  for (const json::Json* variant : {&plan, &comment, &link}) {
    EXPECT_EQ((*variant)["additionalProperties"], false);
    EXPECT_EQ((*variant)["properties"]["text_layer"],
              (json::Json{{"$ref", "#/$defs/TextLayer"}, {"default", "source"}}));
    EXPECT_EQ((*variant)["properties"]["document"],
              (json::Json{{"anyOf", {{{"$ref", "#/$defs/MemoDocumentUpdate"}}, {{"type", "null"}}}}}));
  }
  EXPECT_EQ(plan["properties"]["plan"], (json::Json{{"$ref", "#/$defs/PlanCreateFields"}}));
  EXPECT_EQ(plan["properties"]["plan_custom_action_text"], (json::Json{{"type", {"string", "null"}}}));
  EXPECT_EQ(plan["properties"]["comment"], (json::Json{{"type", {"string", "null"}}}));
  EXPECT_EQ(comment["properties"]["comment"], (json::Json{{"type", "string"}, {"minLength", 1}}));
  EXPECT_EQ(comment["properties"]["link_to"],
            (json::Json{{"anyOf", {{{"$ref", "#/$defs/SelectionLinkPrecondition"}}, {{"type", "null"}}}}}));
  EXPECT_EQ(link["properties"]["link_to"], (json::Json{{"$ref", "#/$defs/SelectionLinkPrecondition"}}));
  EXPECT_FALSE(root.contains("type"));
  EXPECT_FALSE(root.contains("description"));
  EXPECT_TRUE(root["$defs"].contains("SelectionTarget"));
}

}  // namespace
}  // namespace quillet::application_api_types
