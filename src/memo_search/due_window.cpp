#include "memo_search/due_window.h"

#include <chrono>

#include "memo_search/plan_days.h"

namespace quillet::memo_search {

namespace {

core::Day next_day(core::Day day) { return core::Day{std::chrono::sys_days(day) + std::chrono::days(1)}; }
core::Day previous_day(core::Day day) { return core::Day{std::chrono::sys_days(day) - std::chrono::days(1)}; }

// Midnight UTC of a day written directly, so that no instant arithmetic can leave its range.
std::string utc_midnight(core::Day day) { return core::format_day(day) + "T00:00:00.000Z"; }

}  // namespace

std::optional<DueWindow> resolve_due_window(std::string_view due_date_start, std::string_view due_date_end) {
  auto first_day = core::local_date_of_timestamp(due_date_start);
  if (!first_day) return std::nullopt;
  auto end_day_text = core::local_date_of_timestamp(due_date_end);
  if (!end_day_text) return std::nullopt;
  auto end_day = core::parse_day(*end_day_text);
  if (!end_day) return std::nullopt;
  std::string last_day = core::format_day(previous_day(*end_day));
  if (last_day < *first_day) return std::nullopt;
  return DueWindow{std::move(*first_day), std::move(last_day)};
}

DayBounds utc_day_bounds(core::Day first, core::Day last) {
  return {utc_midnight(first), utc_midnight(next_day(last))};
}

std::optional<DayBounds> local_day_bounds(core::Day first, core::Day last) {
  const core::LocalZone zone = core::LocalZone::current();
  auto start = zone.local_midnight(first);
  auto end = zone.local_midnight(next_day(last));
  if (!start || !end) return std::nullopt;
  return DayBounds{core::format_utc_millis(*start), core::format_utc_millis(*end)};
}

std::vector<PlanOccurrence> plan_occurrences_in_window(const std::vector<documents::MemoPlanRow>& plans,
                                                       const DueWindow& window) {
  std::vector<PlanOccurrence> out;
  for (const documents::MemoPlanRow& plan : plans) {
    for (std::string& day : plan_occurrence_days(plan, window.first_day, window.last_day))
      out.push_back(PlanOccurrence{plan.id, std::move(day)});
  }
  return out;
}

bool has_occurrence_in_window(const std::vector<documents::MemoPlanRow>& plans, const DueWindow& window) {
  for (const documents::MemoPlanRow& plan : plans) {
    if (!plan_occurrence_days(plan, window.first_day, window.last_day, 1).empty()) return true;
  }
  return false;
}

}  // namespace quillet::memo_search
