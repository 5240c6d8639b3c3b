#include <gtest/gtest.h>

#include "application_api_types/plans/plan_snapshot.h"
#include "core/json/codec_io.h"
#include "core/json/write.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

// A plan as the plan operations write it: every key, absent values as null, keys in byte order.
TEST(PlanRecordEncoder, WritesEveryKeyInByteOrder) {
  const PlanSnapshot reminder{.plan_id = "p1",
                              .revision = "r1",
                              .memo_id = "m1",
                              .owner_revision = "mr",
                              .kind = PlanKind::Reminder,
                              .target = MemoPlanTarget{},
                              .due_date = std::nullopt,
                              .time_semantics = "device_local_wall_time",
                              .alert_minutes = {},
                              .recurrence = std::nullopt,
                              .selection_text = std::nullopt,
                              .selection_anchor_present = std::nullopt,
                              .custom_action_text = "",
                              .active = std::nullopt,
                              .completion_count = 0};
  EXPECT_EQ(json::write_compact(json::to_value(reminder)),
            R"({"active":null,"alert_minutes":[],"completion_count":0,"custom_action_text":"","due_date":null,)"
            R"("kind":"reminder","memo_id":"m1","owner_revision":"mr","plan_id":"p1","recurrence":null,)"
            R"("revision":"r1","selection_anchor_present":null,"selection_text":null,)"
            R"("target":{"kind":"memo"},"time_semantics":"device_local_wall_time"})");

  const PlanSnapshot agent{
      .plan_id = "p2",
      .revision = "r2",
      .memo_id = "m1",
      .owner_revision = "mr",
      .kind = PlanKind::Agent,
      .target = SelectionPlanTarget{"s1"},
      .due_date = "2025-03-01T09:00:00",
      .time_semantics = "device_local_wall_time",
      .alert_minutes = {-5, 0, 30},
      .recurrence = PlanRecurrence{RecurrenceKind::Custom, 2, RecurrenceUnit::Weeks, std::nullopt, std::nullopt},
      .selection_text = "call Ann",
      .selection_anchor_present = false,
      .custom_action_text = "",
      .active = false,
      .completion_count = 3};
  const json::Json written = json::to_value(agent);
  EXPECT_EQ(json::write_compact(written["target"]), R"({"kind":"selection","selection_id":"s1"})");
  EXPECT_EQ(json::write_compact(written["alert_minutes"]), "[-5,0,30]");
  EXPECT_EQ(json::write_compact(written["recurrence"]),
            R"({"custom_unit":"weeks","end_date":null,"interval_value":2,"max_occurrences":null,)"
            R"("recurrence_type":"custom"})");
  EXPECT_EQ(json::write_compact(written["active"]), "false");
  EXPECT_EQ(json::write_compact(written["selection_anchor_present"]), "false");
  EXPECT_EQ(json::write_compact(written["kind"]), R"("agent")");
  EXPECT_EQ(json::write_compact(written["completion_count"]), "3");

  // The encoder does not check that the unit agrees with the kind; the plan writes refuse that.
  const PlanRecurrence daily_with_unit{RecurrenceKind::Daily, 1, RecurrenceUnit::Days, "2025-12-31", 4};
  EXPECT_EQ(json::write_compact(json::to_value(daily_with_unit)),
            R"({"custom_unit":"days","end_date":"2025-12-31","interval_value":1,"max_occurrences":4,)"
            R"("recurrence_type":"daily"})");
}

}  // namespace
}  // namespace quillet::application_api_types
