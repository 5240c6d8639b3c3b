#include "application_api_types/labels/field_update.h"

#include <gtest/gtest.h>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/plans/plan_snapshot.h"
#include "application_api_types/plans/plan_time.h"
#include "core/json/codec_io.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

// Three instances in one document, in the member order of a plan update.
struct ThreeFieldUpdates {
  FieldUpdateOf<PlanTime> due_time;
  FieldUpdateOf<PlanRecurrence> recurrence;
  FieldUpdate custom_action_text;
  bool operator==(const ThreeFieldUpdates&) const = default;
};
const core::json::RecordSpec& describe(const ThreeFieldUpdates*) {
  using R = ThreeFieldUpdates;
  static const auto spec = core::json::record<R>("ThreeFieldUpdates", core::json::closed)
                               .field<&R::due_time>("due_time", core::json::defaulted)
                               .field<&R::recurrence>("recurrence", core::json::defaulted)
                               .field<&R::custom_action_text>("custom_action_text", core::json::defaulted)
                               .build();
  return spec;
}

namespace json = core::json;
using test_support::decode_case;

TEST(FieldUpdateType, DecodesEachAction) {
  EXPECT_EQ(decode_case<FieldUpdate>(R"({"action":"keep","value":"red"})"), FieldUpdate(KeepFieldUpdate{}));
  EXPECT_EQ(decode_case<FieldUpdate>(R"({"action":"clear","value":5})"), FieldUpdate(ClearFieldUpdate{}));
  EXPECT_EQ(decode_case<FieldUpdate>(R"({"value":"","action":"set"})"), FieldUpdate(SetFieldUpdate{""}));
  EXPECT_EQ(decode_case<FieldUpdate>(R"(["set","x"])"), FieldUpdate(SetFieldUpdate{"x"}));
  EXPECT_EQ(decode_case<FieldUpdate>(R"(["keep"])"), FieldUpdate(KeepFieldUpdate{}));
  EXPECT_EQ(decode_case<FieldUpdateOf<PlanTime>>(R"({"action":"set","value":["instant","t"]})"),
            FieldUpdateOf<PlanTime>(SetFieldUpdateOf<PlanTime>{InstantPlanTime{"t"}}));
  EXPECT_EQ(decode_case<FieldUpdateOf<PlanRecurrence>>(R"({"action":"set","value":{"recurrence_type":"daily"}})"),
            FieldUpdateOf<PlanRecurrence>(SetFieldUpdateOf<PlanRecurrence>{PlanRecurrence{}}));
  // Only buffered content names the action by its index.
  auto by_index = json::decode_content<FieldUpdate>(test_support::parse_case(R"({"action":2,"value":"x"})"));
  ASSERT_TRUE(by_index.has_value()) << by_index.error().message;
  EXPECT_EQ(*by_index, FieldUpdate(SetFieldUpdate{"x"}));
  test_support::expect_content_refusals<FieldUpdate>({
      {R"({"action":3})", "invalid value: integer `3`, expected variant index 0 <= i < 3", "action"},
  });

  const ThreeFieldUpdates bare = decode_case<ThreeFieldUpdates>("{}");
  EXPECT_EQ(bare, ThreeFieldUpdates{});
  EXPECT_EQ(json::to_value(bare).dump(),
            R"({"custom_action_text":{"action":"keep"},"due_time":{"action":"keep"},"recurrence":{"action":"keep"}})");
  EXPECT_EQ(json::to_value(FieldUpdate(SetFieldUpdate{"x"})).dump(), R"({"action":"set","value":"x"})");
  quillet::test_support::expect_round_trip(
      ThreeFieldUpdates{SetFieldUpdateOf<PlanTime>{DeviceLocalPlanTime{{"2025-01-01T09:00:00"}}}, ClearFieldUpdate{},
                        SetFieldUpdate{"do"}});
}

TEST(FieldUpdateType, Refusals) {
  test_support::expect_refusals<ThreeFieldUpdates>({
      {R"({"custom_action_text":null})", "invalid type: null, expected internally tagged enum FieldUpdate",
       "custom_action_text"},
      {R"({"custom_action_text":"x"})", "invalid type: string \"x\", expected internally tagged enum FieldUpdate",
       "custom_action_text"},
      {R"({"custom_action_text":{"action":"set"}})", "missing field `value`", "custom_action_text"},
      {R"({"custom_action_text":{"action":"set","value":null}})", "invalid type: null, expected a string",
       "custom_action_text"},
      {R"({"custom_action_text":{"action":"set","value":"x","note":1}})", "unknown field `note`, expected `value`",
       "custom_action_text"},
      {R"({"custom_action_text":{"action":"Keep"}})", "unknown variant `Keep`, expected one of `keep`, `clear`, `set`",
       "custom_action_text.action"},
      {R"({"custom_action_text":{"action":"unset"}})",
       "unknown variant `unset`, expected one of `keep`, `clear`, `set`", "custom_action_text.action"},
      {R"({"custom_action_text":{"action":1}})", "invalid type: integer `1`, expected variant identifier",
       "custom_action_text.action"},
      {R"({"custom_action_text":{}})", "missing field `action`", "custom_action_text"},
      {R"({"custom_action_text":[]})", "missing field `action`", "custom_action_text"},
      {R"({"custom_action_text":[1]})", "invalid type: integer `1`, expected variant identifier",
       "custom_action_text[0]"},
      {R"({"custom_action_text":["keep",1]})", "invalid length 1, expected 0 elements in sequence",
       "custom_action_text"},
      {R"({"custom_action_text":["set","x","y"]})", "invalid length 2, expected 1 element in sequence",
       "custom_action_text"},
      // Failures inside a set value stop at the member.
      {R"({"due_time":{"action":"set","value":{"kind":"instant"}}})", "missing field `rfc3339`", "due_time"},
      {R"({"recurrence":{"action":"set","value":{"recurrence_type":"weekly","interval_value":null}}})",
       "invalid type: null, expected i32", "recurrence"},
  });
}

TEST(FieldUpdateType, OneDefinitionPerInnerType) {
  const json::Json root = json::root_schema<ThreeFieldUpdates>();
  EXPECT_EQ(root["properties"]["due_time"],
            (json::Json{{"$ref", "#/$defs/FieldUpdate"}, {"default", {{"action", "keep"}}}}));
  EXPECT_EQ(root["properties"]["recurrence"]["$ref"], "#/$defs/FieldUpdate2");
  EXPECT_EQ(root["properties"]["custom_action_text"]["$ref"], "#/$defs/FieldUpdate3");
  EXPECT_FALSE(root.contains("required"));
  auto arm = [](const char* action) {
    return json::Json{{"type", "object"},
                      {"properties", {{"action", {{"type", "string"}, {"const", action}}}}},
                      {"required", {"action"}},
                      {"additionalProperties", false}};
  };
  const json::Json set{
      {"type", "object"},
      {"properties", {{"action", {{"type", "string"}, {"const", "set"}}}, {"value", {{"type", "string"}}}}},
      {"required", {"action", "value"}},
      {"additionalProperties", false}};
  EXPECT_EQ(root["$defs"]["FieldUpdate3"], (json::Json{{"oneOf", {arm("keep"), arm("clear"), set}}}));
  EXPECT_EQ(root["$defs"]["FieldUpdate"]["oneOf"][2]["properties"]["value"],
            (json::Json{{"$ref", "#/$defs/PlanTime"}}));
  EXPECT_EQ(root["$defs"]["FieldUpdate2"]["oneOf"][2]["properties"]["value"],
            (json::Json{{"$ref", "#/$defs/PlanRecurrence"}}));
  EXPECT_EQ(json::spec_of<FieldUpdateOf<PlanTime>>().identity,
            "application_api_types::labels::FieldUpdate<application_api_types::plans::PlanTime>");
  EXPECT_EQ(json::spec_of<FieldUpdate>().identity, "application_api_types::labels::FieldUpdate<string>");
}

}  // namespace
}  // namespace quillet::application_api_types
