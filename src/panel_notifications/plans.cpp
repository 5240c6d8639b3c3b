#include "panel_notifications/plans.h"

#include <utility>

#include "core/sqlite.h"
#include "core/time.h"

namespace quillet::panel_notifications {

namespace {

constexpr const char* kLoadPlanSql =
    "SELECT p.id, p.owner_memo_id, p.selection_id, p.kind, p.due_date,\n"
    "                    s.selected_text, p.custom_action_text, p.created_at, p.updated_at\n"
    "             FROM memo_plans p\n"
    "             LEFT JOIN memo_selections s ON s.id = p.selection_id\n"
    "             WHERE p.id = ?1";

// The due text up to its first "T", all of it when it has none.
std::string_view stored_date_part(std::string_view due) { return due.substr(0, due.find('T')); }

bool in_window(std::string_view date, std::string_view from, std::string_view to) {
  return from <= date && date <= to;
}

core::Result<std::vector<PlanAlert>> load_alerts(core::Connection& c, const std::string& plan_id) {
  core::Statement statement = QUILLET_TRY(
      c.prepare("SELECT id, plan_id, minutes_before FROM memo_plan_alerts WHERE plan_id = ?1 ORDER BY minutes_before"));
  QUILLET_TRY(statement.bind_all(plan_id));
  std::vector<PlanAlert> alerts;
  QUILLET_TRY(statement.for_each_row([&](const core::Statement& row) -> core::Result<void> {
    alerts.push_back(PlanAlert{QUILLET_TRY(row.read<std::int64_t>(0)), QUILLET_TRY(row.read<std::string>(1)),
                               QUILLET_TRY(row.read<std::int64_t>(2))});
    return {};
  }));
  return alerts;
}

core::Result<std::optional<PlanRecurrence>> load_recurrence(core::Connection& c, const std::string& plan_id) {
  core::Statement statement = QUILLET_TRY(
      c.prepare("SELECT recurrence_type, interval_value, custom_unit, end_date, max_occurrences "
                "FROM memo_plan_recurrence WHERE plan_id = ?1"));
  QUILLET_TRY(statement.bind_all(plan_id));
  if (QUILLET_TRY(statement.step()) != core::Step::row) return std::optional<PlanRecurrence>();
  PlanRecurrence r;
  r.recurrence_type = QUILLET_TRY(statement.read<std::string>(0));
  r.interval_value = QUILLET_TRY(statement.read<std::int32_t>(1));
  r.custom_unit = QUILLET_TRY(statement.read<std::optional<std::string>>(2));
  r.end_date = QUILLET_TRY(statement.read<std::optional<std::string>>(3));
  r.max_occurrences = QUILLET_TRY(statement.read<std::optional<std::int32_t>>(4));
  return std::optional<PlanRecurrence>(std::move(r));
}

}  // namespace

core::Result<StoredPlan> read_memo_plan_row(core::Connection& c, const core::Statement& row) {
  StoredPlan plan;
  plan.id = QUILLET_TRY(row.read<std::string>(0));
  plan.owner_memo_id = QUILLET_TRY(row.read<std::string>(1));
  plan.selection_id = QUILLET_TRY(row.read<std::optional<std::string>>(2));
  plan.kind = QUILLET_TRY(row.read<std::string>(3));
  plan.due_date = QUILLET_TRY(row.read<std::optional<std::string>>(4));
  plan.selected_text = QUILLET_TRY(row.read<std::optional<std::string>>(5));
  plan.custom_action_text = QUILLET_TRY(row.read<std::optional<std::string>>(6));
  plan.created_at = QUILLET_TRY(row.read<std::string>(7));
  plan.updated_at = QUILLET_TRY(row.read<std::string>(8));
  plan.alerts = QUILLET_TRY(load_alerts(c, plan.id));
  plan.recurrence = QUILLET_TRY(load_recurrence(c, plan.id));
  return plan;
}

core::Result<std::optional<StoredPlan>> load_memo_plan(core::Connection& c, std::string_view plan_id) {
  core::Statement statement = QUILLET_TRY(c.prepare(kLoadPlanSql));
  QUILLET_TRY(statement.bind_all(plan_id));
  if (QUILLET_TRY(statement.step()) != core::Step::row) return std::optional<StoredPlan>();
  return std::optional<StoredPlan>(QUILLET_TRY(read_memo_plan_row(c, statement)));
}

std::optional<std::string> plan_due_local_date(std::string_view due_date) {
  return core::local_date_of_timestamp(due_date);
}

std::vector<std::string> plan_occurrence_dates(const StoredPlan& plan, std::string_view from, std::string_view to) {
  if (!plan.due_date) return {};
  std::string_view due = *plan.due_date;
  std::optional<std::string> local = plan_due_local_date(due);
  if (!plan.recurrence) {
    if (!local) return {};
    if (in_window(*local, from, to)) return {*local};
    std::string_view part = stored_date_part(due);
    if (in_window(part, from, to)) return {std::string(part)};
    return {};
  }
  std::string base = local ? *local : std::string(stored_date_part(due));
  if (base.empty()) return {};
  return plan_recurrence_dates(base, from, to, *plan.recurrence);
}

}  // namespace quillet::panel_notifications
