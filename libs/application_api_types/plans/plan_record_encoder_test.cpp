#include <gtest/gtest.h>

#include "application_api_types/plans/plan_snapshot.h"
#include "core/json/codec_io.h"
#include "core/json/write.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

// A plan as the plan operations write it: every key, absent values as null, keys in byte order.
TEST(PlanRecordEncoder, WritesEveryKeyInByteOrder) {
  PlanSnapshot reminder;
  reminder.plan_id = "p1";
  reminder.revision = "r1";
  reminder.memo_id = "m1";
  reminder.owner_revision = "mr";
  reminder.target = MemoPlanTarget{};
  reminder.time_semantics = "device_local_wall_time";
  EXPECT_EQ(json::write_compact(json::to_value(reminder)),
            R"({"active":null,"alert_minutes":[],"completion_count":0,"custom_action_text":"","due_date":null,)"
            R"("kind":"reminder","memo_id":"m1","owner_revision":"mr","plan_id":"p1","recurrence":null,)"
            R"("revision":"r1","selection_anchor_present":null,"selection_text":null,)"
            R"("target":{"kind":"memo"},"time_semantics":"device_local_wall_time"})");

  PlanSnapshot agent = reminder;
  agent.kind = PlanKind::Agent;
  agent.target = SelectionPlanTarget{"s1"};
  agent.due_date = "2025-03-01T09:00:00";
  agent.alert_minutes = {-5, 0, 30};
  agent.recurrence = PlanRecurrence{RecurrenceKind::Custom, 2, RecurrenceUnit::Weeks, std::nullopt, std::nullopt};
  agent.selection_text = "call Ann";
  agent.selection_anchor_present = false;
  agent.active = false;
  agent.completion_count = 3;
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
