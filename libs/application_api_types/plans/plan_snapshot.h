// The read form of one plan (a personal reminder or a scheduled agent run on a whole memo or on one selection)
// and the small types it is made of. The snapshot carries the saved due time as plain text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/json/codec.h"

namespace quillet::application_api_types {

// A personal reminder for the user, or scheduled work the application agent executes.
enum class PlanKind { Reminder, Agent };
const core::json::UnitEnumSpec& describe(const PlanKind*);

// The whole memo, or one selection in it; tagged by `kind`.
struct MemoPlanTarget {
  bool operator==(const MemoPlanTarget&) const = default;
};
struct SelectionPlanTarget {
  std::string selection_id;
  bool operator==(const SelectionPlanTarget&) const = default;
};
const core::json::RecordSpec& describe(const MemoPlanTarget*);
const core::json::RecordSpec& describe(const SelectionPlanTarget*);
using PlanTarget = std::variant<MemoPlanTarget, SelectionPlanTarget>;
const core::json::TaggedSpec& describe(const PlanTarget*);

enum class RecurrenceKind { Daily, Weekly, Monthly, Yearly, Custom };
const core::json::UnitEnumSpec& describe(const RecurrenceKind*);

// The period unit of a custom recurrence.
enum class RecurrenceUnit { Days, Weeks, Months };
const core::json::UnitEnumSpec& describe(const RecurrenceUnit*);

// The repetition rule; the plan operations check the values when a plan is written.
struct PlanRecurrence {
  RecurrenceKind recurrence_type = RecurrenceKind::Daily;
  std::int32_t interval_value = 1;
  std::optional<RecurrenceUnit> custom_unit;
  std::optional<std::string> end_date;
  std::optional<std::int32_t> max_occurrences;
  bool operator==(const PlanRecurrence&) const = default;
};
const core::json::RecordSpec& describe(const PlanRecurrence*);

struct PlanSnapshot {
  std::string plan_id;
  std::string revision;
  std::string memo_id;
  std::string owner_revision;  // the owning memo's revision
  PlanKind kind = PlanKind::Reminder;
  PlanTarget target;
  std::optional<std::string> due_date;  // device-local wall time, YYYY-MM-DDTHH:MM:SS, no offset
  std::string time_semantics;           // how `due_date` is read
  std::vector<std::int32_t> alert_minutes;
  std::optional<PlanRecurrence> recurrence;
  std::optional<std::string> selection_text;
  std::optional<bool> selection_anchor_present;
  std::string custom_action_text;
  std::optional<bool> active;  // an agent plan's Active flag on this device; none for reminders
  core::json::Size completion_count;
  bool operator==(const PlanSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const PlanSnapshot*);

}  // namespace quillet::application_api_types
