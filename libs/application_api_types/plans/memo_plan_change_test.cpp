#include "application_api_types/plans/memo_plan_change.h"

#include <gtest/gtest.h>

#include "application_api_types/core_types/refusal_table.h"
#include "core/json/codec_io.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::decode_case;

UpdatePlanChange plain_update() {
  UpdatePlanChange update;
  update.plan_id = "p";
  update.expected_revision = "r";
  return update;
}

CreatePlanChange whole_memo_reminder() {
  CreatePlanChange create;
  create.target = MemoPlanTarget{};
  return create;
}

TEST(MemoPlanChangeType, DecodesAndWritesEachAction) {
  EXPECT_EQ(decode_case<MemoPlanChange>(R"({"expected_revision":"r","plan_id":"p","action":"delete"})"),
            MemoPlanChange(DeletePlanChange{"p", "r"}));
  const auto bare_update = decode_case<MemoPlanChange>(R"({"action":"update","plan_id":"p","expected_revision":"r"})");
  EXPECT_EQ(bare_update, MemoPlanChange(plain_update()));
  EXPECT_EQ(decode_case<MemoPlanChange>(
                R"({"action":"update","plan_id":"p","expected_revision":"r","kind":null,"alert_minutes":null})"),
            bare_update);
  EXPECT_EQ(json::to_text(bare_update),
            R"({"action":"update","plan_id":"p","expected_revision":"r","kind":null,"due_time":{"action":"keep"},)"
            R"("alert_minutes":null,"recurrence":{"action":"keep"},"custom_action_text":{"action":"keep"}})");

  const auto create = decode_case<MemoPlanChange>(R"({"action":"create","target":{"kind":"memo"},"kind":"reminder"})");
  EXPECT_EQ(create, MemoPlanChange(whole_memo_reminder()));
  EXPECT_EQ(decode_case<MemoPlanChange>(
                R"({"action":"create","target":{"kind":"memo"},"kind":"reminder","alert_minutes":[],"due_time":null})"),
            create);
  EXPECT_EQ(json::to_text(create),
            R"({"action":"create","target":{"kind":"memo"},"kind":"reminder","due_time":null,"alert_minutes":[],)"
            R"("recurrence":null})");
  const auto with_text = decode_case<MemoPlanChange>(
      R"({"action":"create","target":{"kind":"selection","selection_id":"s"},"kind":"agent",)"
      R"("alert_minutes":[-5,0,2147483647],"custom_action_text":""})");
  const auto& created = std::get<CreatePlanChange>(with_text);
  EXPECT_EQ(created.custom_action_text, std::optional<std::string>(""));
  EXPECT_EQ(created.alert_minutes, (std::vector<std::int32_t>{-5, 0, 2147483647}));

  quillet::test_support::expect_round_trip(
      MemoPlanChange(CreatePlanChange{SelectionPlanTarget{"s"},
                                      PlanKind::Agent,
                                      PlanTime(InstantPlanTime{"t"}),
                                      {5},
                                      PlanRecurrence{RecurrenceKind::Weekly, 2, std::nullopt, "2026-01-01", 3},
                                      "do"}));
  quillet::test_support::expect_round_trip(
      MemoPlanChange(UpdatePlanChange{"p", "r", PlanKind::Agent, ClearFieldUpdate{}, std::vector<std::int32_t>{1},
                                      SetFieldUpdateOf<PlanRecurrence>{PlanRecurrence{}}, SetFieldUpdate{"x"}}));
}

TEST(MemoPlanChangeType, Refusals) {
  test_support::expect_refusals<MemoPlanChange>({
      {R"({"action":"delete","plan_id":"p","expected_revision":"r","kind":"agent"})",
       "unknown field `kind`, expected `plan_id` or `expected_revision`", "."},
      {R"({"action":"create","target":{"kind":"memo"},"kind":"agent","plan_id":"p"})",
       "unknown field `plan_id`, expected one of `target`, `kind`, `due_time`, `alert_minutes`, `recurrence`, "
       "`custom_action_text`",
       "."},
      {R"({"action":"update","plan_id":"p","expected_revision":"r","target":{"kind":"memo"}})",
       "unknown field `target`, expected one of `plan_id`, `expected_revision`, `kind`, `due_time`, "
       "`alert_minutes`, `recurrence`, `custom_action_text`",
       "."},
      {R"({"action":"update","plan_id":"p","expected_revision":"r","due_time":null})",
       "invalid type: null, expected internally tagged enum FieldUpdate", "."},
      {R"({"action":"create","target":{"kind":"memo"},"kind":"agent","alert_minutes":null})",
       "invalid type: null, expected a sequence", "."},
      {R"({"action":"create","target":{"kind":"memo"},"kind":"agent","alert_minutes":[2147483648]})",
       "invalid value: integer `2147483648`, expected i32", "."},
      {R"({"action":"create","target":{"kind":"memo"},"kind":"agent","alert_minutes":[5.0]})",
       "invalid type: floating point `5.0`, expected i32", "."},
      {R"({"action":"create","kind":"agent"})", "missing field `target`", "."},
      {R"({"action":"create","target":{"kind":"memo"}})", "missing field `kind`", "."},
      {R"({"action":"create","target":{"kind":"memo"},"kind":"agent","due_time":{"kind":"instant"}})",
       "missing field `rfc3339`", "."},
      {R"({"plan_id":"p"})", "missing field `action`", "."},
      {R"({"action":"Create"})", "unknown variant `Create`, expected one of `create`, `update`, `delete`", "action"},
      {R"({"action":0})", "invalid type: integer `0`, expected variant identifier", "action"},
      {R"(true)", "invalid type: boolean `true`, expected internally tagged enum MemoPlanChange", "."},
  });
}

TEST(MemoPlanChangeType, Schema) {
  const json::Json root = json::root_schema<MemoPlanChange>();
  EXPECT_EQ(root["description"],
            "A schedule intent bound to the original memo and (for existing plans) plan\nversions. It cannot change "
            "Active authority or silently select another plan.");
  const json::Json& arms = root["oneOf"];
  ASSERT_EQ(arms.size(), 3u);
  EXPECT_EQ(arms[0]["required"], json::Json::array({"action", "target", "kind"}));
  EXPECT_EQ(arms[0]["properties"]["custom_action_text"],
            (json::Json{{"type", {"string", "null"}},
                        {"description", "Optional instruction for the new agent; reminders do not execute AI."}}));
  EXPECT_EQ(arms[0]["properties"]["alert_minutes"]["default"], json::Json::array());
  EXPECT_EQ(arms[1]["required"], json::Json::array({"action", "plan_id", "expected_revision"}));
  EXPECT_EQ(arms[1]["properties"]["kind"],
            (json::Json{{"anyOf", {{{"$ref", "#/$defs/PlanKind"}}, {{"type", "null"}}}}}));
  EXPECT_EQ(arms[1]["properties"]["alert_minutes"],
            (json::Json{{"type", {"array", "null"}}, {"items", {{"type", "integer"}, {"format", "int32"}}}}));
  EXPECT_EQ(arms[1]["properties"]["due_time"],
            (json::Json{{"$ref", "#/$defs/FieldUpdate"}, {"default", {{"action", "keep"}}}}));
  EXPECT_EQ(arms[1]["properties"]["recurrence"]["$ref"], "#/$defs/FieldUpdate2");
  EXPECT_EQ(arms[1]["properties"]["custom_action_text"]["$ref"], "#/$defs/FieldUpdate3");
  EXPECT_EQ(arms[2]["required"], json::Json::array({"action", "plan_id", "expected_revision"}));
  for (const json::Json& arm : arms) EXPECT_EQ(arm["additionalProperties"], false);
}

}  // namespace
}  // namespace quillet::application_api_types
