#include "application_api_types/plans/plan_snapshot.h"

#include <gtest/gtest.h>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/core_types/write_receipts.h"
#include "core/json/codec_io.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::decode_case;

TEST(PlanSnapshotTypes, WrittenFormKeepsEveryKey) {
  PlanSnapshot plan;
  plan.plan_id = "p";
  plan.target = MemoPlanTarget{};
  const json::Json written = json::to_value(plan);
  EXPECT_EQ(written.size(), 15u);
  for (const char* key : {"due_date", "recurrence", "selection_text", "selection_anchor_present", "active"}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(written[key].is_null());
  }
  EXPECT_EQ(written["target"], (json::Json{{"kind", "memo"}}));
  EXPECT_EQ(written["alert_minutes"], json::Json::array());

  const auto recurrence = decode_case<PlanRecurrence>(R"({"recurrence_type":"weekly"})");
  EXPECT_EQ(recurrence.interval_value, 1);
  EXPECT_EQ(
      json::to_text(recurrence),
      R"({"recurrence_type":"weekly","interval_value":1,"custom_unit":null,"end_date":null,"max_occurrences":null})");
  test_support::expect_refusals<PlanRecurrence>({
      {R"({"recurrence_type":"weekly","interval_value":null})", "invalid type: null, expected i32", "interval_value"},
      {R"({"recurrence_type":"hourly"})",
       "unknown variant `hourly`, expected one of `daily`, `weekly`, `monthly`, `yearly`, `custom`", "recurrence_type"},
      {R"({"interval_value":2})", "missing field `recurrence_type`", "."},
      {R"({"recurrence_type":"custom","custom_unit":"years"})",
       "unknown variant `years`, expected one of `days`, `weeks`, `months`", "custom_unit"},
      {R"({"recurrence_type":"daily","end_date":20250101})", "invalid type: integer `20250101`, expected a string",
       "end_date"},
      {R"(["daily"])", "invalid length 2, expected struct PlanRecurrence with 5 elements", "."},
      {R"("daily")", "invalid type: string \"daily\", expected struct PlanRecurrence", "."},
      {R"({"recurrence_type":"daily","x":1})",
       "unknown field `x`, expected one of `recurrence_type`, `interval_value`, `custom_unit`, `end_date`, "
       "`max_occurrences`",
       "x"},
  });
}

TEST(PlanSnapshotTypes, Schemas) {
  const json::Json plan = json::root_schema<PlanSnapshot>();
  EXPECT_FALSE(plan.contains("additionalProperties"));
  EXPECT_EQ(plan["required"],
            json::Json::array({"plan_id", "revision", "memo_id", "owner_revision", "kind", "target", "time_semantics",
                               "alert_minutes", "custom_action_text", "completion_count"}));
  EXPECT_EQ(plan["properties"]["due_date"]["description"],
            "Actual saved device-local wall time,without a UTC offset. Compare an\n"
            "unqualified human clock request directly with this value,not with UTC.");
  EXPECT_EQ(plan["properties"]["alert_minutes"],
            (json::Json{{"type", "array"}, {"items", {{"type", "integer"}, {"format", "int32"}}}}));
  EXPECT_EQ(plan["properties"]["selection_anchor_present"]["type"], json::Json::array({"boolean", "null"}));
  EXPECT_EQ(plan["properties"]["completion_count"],
            (json::Json{{"type", "integer"}, {"format", "uint"}, {"minimum", 0}}));
  EXPECT_EQ(
      plan["$defs"]["PlanKind"],
      (json::Json{{"oneOf",
                   {{{"type", "string"},
                     {"const", "reminder"},
                     {"description", "A personal reminder for the human user; it does not execute an AI task."}},
                    {{"type", "string"},
                     {"const", "agent"},
                     {"description", "Scheduled work executed by the application agent, not a human reminder."}}}}}));
  const json::Json& target = plan["$defs"]["PlanTarget"]["oneOf"];
  ASSERT_EQ(target.size(), 2u);
  EXPECT_EQ(target[0], (json::Json{{"type", "object"},
                                   {"properties", {{"kind", {{"type", "string"}, {"const", "memo"}}}}},
                                   {"required", {"kind"}},
                                   {"additionalProperties", false}}));
  EXPECT_EQ(target[1]["required"], json::Json::array({"kind", "selection_id"}));
  const json::Json& recurrence = plan["$defs"]["PlanRecurrence"];
  EXPECT_EQ(recurrence["required"], json::Json::array({"recurrence_type"}));
  EXPECT_EQ(recurrence["properties"]["interval_value"],
            (json::Json{{"type", "integer"}, {"format", "int32"}, {"default", 1}}));
  EXPECT_EQ(recurrence["properties"]["max_occurrences"],
            (json::Json{{"type", json::Json::array({"integer", "null"})}, {"format", "int32"}}));
  EXPECT_EQ(plan["$defs"]["RecurrenceUnit"]["enum"], json::Json::array({"days", "weeks", "months"}));

  const json::Json write = json::root_schema<DocumentWriteResult>();
  EXPECT_FALSE(write.contains("additionalProperties"));
  EXPECT_EQ(write["required"], json::Json::array({"operation_id", "affected_ids", "status"}));
  EXPECT_EQ(write["properties"]["plan"]["description"],
            "A whole-memo plan committed atomically with creation, when requested.");
  EXPECT_EQ(write["properties"]["plan_count"]["description"],
            "Number of live schedules observed in the same transaction.");
  EXPECT_EQ(write["properties"]["body_commit_proof"]["anyOf"][0], (json::Json{{"$ref", "#/$defs/BodyCommitProof"}}));
  for (const char* name : {"BodyCommitProof", "PlanSnapshot", "MemoSnapshot", "MutationMemo"})
    EXPECT_TRUE(write["$defs"].contains(name)) << name;
}

TEST(PlanSnapshotTypes, WriteResultLeavesOutWhatItLacks) {
  const MutationResult receipt{"op", {"m"}, std::nullopt, "committed", {}, {}};
  EXPECT_EQ(
      json::to_value(DocumentWriteResult{receipt, {}, {}, {}, {}}).dump(),
      R"({"affected_ids":["m"],"memo":null,"operation_id":"op","resources":[],"status":"committed","warnings":[]})");
  PlanSnapshot plan{"p",
                    "r",
                    "m",
                    "o",
                    PlanKind::Agent,
                    SelectionPlanTarget{"s"},
                    "2025-01-01T09:00:00",
                    "device_local_wall_time",
                    {10, -5},
                    PlanRecurrence{RecurrenceKind::Custom, 2, RecurrenceUnit::Weeks, "2025-12-31", 4},
                    "text",
                    true,
                    "do",
                    false,
                    3};
  quillet::test_support::expect_round_trip(plan);
  quillet::test_support::expect_round_trip(
      DocumentWriteResult{receipt, BodyCommitProof{1, TextLayer::Source, "r", "d", 4}, plan, MemoSnapshot{}, 2});
  quillet::test_support::expect_names_round_trip<PlanKind>();
  quillet::test_support::expect_names_round_trip<RecurrenceKind>();
  quillet::test_support::expect_names_round_trip<RecurrenceUnit>();
}

}  // namespace
}  // namespace quillet::application_api_types
