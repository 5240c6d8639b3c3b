#include "application_api_types/plans/plan_create_fields.h"

#include <gtest/gtest.h>

#include "application_api_types/core_types/refusal_table.h"
#include "core/json/codec_io.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::decode_case;

TEST(PlanCreateFieldsType, DecodesWithDefaults) {
  const PlanCreateFields bare{PlanKind::Reminder, std::nullopt, {}, std::nullopt};
  EXPECT_EQ(decode_case<PlanCreateFields>(R"({"kind":"reminder"})"), bare);
  EXPECT_EQ(decode_case<PlanCreateFields>(R"(["reminder",null,[],null])"), bare);
  const PlanCreateFields agent{PlanKind::Agent, std::nullopt, {}, std::nullopt};
  EXPECT_EQ(decode_case<PlanCreateFields>(R"({"kind":"agent","due_time":null,"alert_minutes":[],"recurrence":null})"),
            agent);
  EXPECT_EQ(decode_case<PlanCreateFields>(R"({"kind":{"agent":null}})"), agent);
  EXPECT_EQ(decode_case<PlanCreateFields>(R"({"kind":"reminder","alert_minutes":[10,10,-5]})").alert_minutes,
            (std::vector<std::int32_t>{10, 10, -5}));
  const auto full = decode_case<PlanCreateFields>(
      R"({"kind":"agent","due_time":["instant","2025-01-01T09:00:00Z"],)"
      R"("recurrence":{"recurrence_type":"custom","custom_unit":null,"end_date":"2025-12-31"}})");
  EXPECT_EQ(full.due_time, PlanTime(InstantPlanTime{"2025-01-01T09:00:00Z"}));
  EXPECT_EQ(full.recurrence, (PlanRecurrence{RecurrenceKind::Custom, 1, std::nullopt, "2025-12-31", std::nullopt}));
  quillet::test_support::expect_round_trip(
      PlanCreateFields{PlanKind::Agent,
                       PlanTime(DeviceLocalPlanTime{{"2025-01-01T09:00:00"}}),
                       {5, 0},
                       PlanRecurrence{RecurrenceKind::Weekly, 2, RecurrenceUnit::Days, std::nullopt, 3}});
}

TEST(PlanCreateFieldsType, Refusals) {
  test_support::expect_refusals<PlanCreateFields>({
      {R"({})", "missing field `kind`", "."},
      {R"({"kind":{"agent":{}}})", "invalid type: map, expected unit", "kind.agent"},
      {R"({"kind":"Agent"})", "unknown variant `Agent`, expected `reminder` or `agent`", "kind"},
      {R"({"kind":null})", "invalid type: null, expected string or map", "kind"},
      {R"({"kind":{}})", "invalid value: map, expected map with a single key", "kind"},
      {R"({"kind":"reminder","title":"x"})",
       "unknown field `title`, expected one of `kind`, `due_time`, `alert_minutes`, `recurrence`", "title"},
      {R"({"kind":"reminder","custom_action_text":"x"})",
       "unknown field `custom_action_text`, expected one of `kind`, `due_time`, `alert_minutes`, `recurrence`",
       "custom_action_text"},
      // `alert_minutes` and `kind` are decoded before `notes` is met.
      {R"({"alert_minutes":[5],"kind":"reminder","notes":1})",
       "unknown field `notes`, expected one of `kind`, `due_time`, `alert_minutes`, `recurrence`", "notes"},
      {R"({"alert_minutes":[1.5],"kind":"reminder","notes":1})", "invalid type: floating point `1.5`, expected i32",
       "alert_minutes[0]"},
      {R"({"kind":"reminder","alert_minutes":[2147483648]})", "invalid value: integer `2147483648`, expected i32",
       "alert_minutes[0]"},
      {R"({"kind":"reminder","alert_minutes":null})", "invalid type: null, expected a sequence", "alert_minutes"},
      {R"({"kind":"reminder","recurrence":{"recurrence_type":"weekly","interval_value":null}})",
       "invalid type: null, expected i32", "recurrence.interval_value"},
      {R"({"kind":"reminder","recurrence":{"interval_value":2}})", "missing field `recurrence_type`", "recurrence"},
      {R"({"kind":"reminder","recurrence":"daily"})", "invalid type: string \"daily\", expected struct PlanRecurrence",
       "recurrence"},
      {R"({"kind":"reminder","due_time":{"kind":"instant"}})", "missing field `rfc3339`", "due_time"},
      {R"({"kind":"reminder","due_time":{"kind":"later"}})",
       "unknown variant `later`, expected one of `device_local`, `instant`, `elapsed_offset`", "due_time.kind"},
      {R"(["reminder",null])", "invalid length 3, expected struct PlanCreateFields with 4 elements", "."},
      {R"(["reminder",null,[]])", "invalid length 3, expected struct PlanCreateFields with 4 elements", "."},
      {R"(["reminder",null,[],null,1])", "invalid length 5, expected fewer elements in array", "."},
      {R"(true)", "invalid type: boolean `true`, expected struct PlanCreateFields", "."},
  });
}

TEST(PlanCreateFieldsType, Schema) {
  const json::Json root = json::root_schema<PlanCreateFields>();
  EXPECT_EQ(root["required"], json::Json::array({"kind"}));
  EXPECT_EQ(root["additionalProperties"], false);
  EXPECT_FALSE(root.contains("description"));
  const json::Json& properties = root["properties"];
  EXPECT_EQ(properties["kind"], (json::Json{{"$ref", "#/$defs/PlanKind"}}));
  EXPECT_EQ(properties["due_time"], (json::Json{{"anyOf", {{{"$ref", "#/$defs/PlanTime"}}, {{"type", "null"}}}}}));
  EXPECT_EQ(properties["recurrence"],
            (json::Json{{"anyOf", {{{"$ref", "#/$defs/PlanRecurrence"}}, {{"type", "null"}}}}}));
  EXPECT_EQ(properties["alert_minutes"], (json::Json{{"type", "array"},
                                                     {"items", {{"type", "integer"}, {"format", "int32"}}},
                                                     {"default", json::Json::array()}}));
  for (const char* name : {"PlanKind", "PlanTime", "PlanTimeAnchor", "PlanRecurrence", "RecurrenceKind"})
    EXPECT_TRUE(root["$defs"].contains(name)) << name;
}

}  // namespace
}  // namespace quillet::application_api_types
