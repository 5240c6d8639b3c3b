// One plan (a reminder or a scheduled agent run attached to a memo or to a selection of it) as stored, and the
// calendar dates on which it has an occurrence.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "panel_notifications/services.h"

namespace quillet::core {
class Connection;
class Statement;
}  // namespace quillet::core

namespace quillet::panel_notifications {

struct PlanAlert {
  std::int64_t id = 0;
  std::string plan_id;
  std::int64_t minutes_before = 0;
  bool operator==(const PlanAlert&) const = default;
};

struct StoredPlan {
  std::string id;
  std::string owner_memo_id;
  std::optional<std::string> selection_id;  // none for a plan on the whole memo
  std::string kind;                         // "reminder" or "agent"
  std::optional<std::string> due_date;      // as stored
  std::optional<std::string> selected_text;
  std::optional<std::string> custom_action_text;
  std::string created_at;
  std::string updated_at;
  std::vector<PlanAlert> alerts;  // by minutes_before
  std::optional<PlanRecurrence> recurrence;
};

// Reads the current row of a statement whose columns are p.id, p.owner_memo_id, p.selection_id, p.kind,
// p.due_date, s.selected_text, p.custom_action_text, p.created_at, p.updated_at, and loads the plan's alerts and
// recurrence on `c`. A column of the wrong type or a failing statement is an error.
core::Result<StoredPlan> read_memo_plan_row(core::Connection& c, const core::Statement& row);

// The plan with that id; none when there is no such plan.
core::Result<std::optional<StoredPlan>> load_memo_plan(core::Connection& c, std::string_view plan_id);

// The plan's local due date ("YYYY-MM-DD") in the device's time zone, none when the due text is no date-time.
std::optional<std::string> plan_due_local_date(std::string_view due_date);

// The plan's occurrence dates within [from, to] (bounds included, compared as bytes), ascending. A one-off plan
// occurs on its local due date, or else on the date part of its stored due text; a recurring plan repeats from
// its local due date (or that date part). No due date: none. Never touches the database.
std::vector<std::string> plan_occurrence_dates(const StoredPlan& plan, std::string_view from, std::string_view to);

}  // namespace quillet::panel_notifications
