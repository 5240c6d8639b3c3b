#include "memo_search/plan_days.h"

#include "core/time.h"
#include "memos/recurrence.h"

namespace quillet::memo_search {

std::optional<std::string> plan_start_day(const documents::MemoPlanRow& plan) {
  if (!plan.due_date) return std::nullopt;
  const std::string& due = *plan.due_date;
  if (auto local = core::local_date_of_timestamp(due)) return local;
  const std::string_view date_part = std::string_view(due).substr(0, due.find('T'));
  if (auto day = core::parse_day(date_part)) return core::format_day(*day);
  return std::nullopt;
}

std::vector<std::string> plan_occurrence_days(const documents::MemoPlanRow& plan, std::string_view first_day,
                                              std::string_view last_day, std::uint64_t limit) {
  const auto start = plan_start_day(plan);
  if (!start || limit == 0) return {};
  if (!plan.recurrence) {
    if (*start >= first_day && *start <= last_day) return {*start};
    return {};
  }
  const documents::PlanRecurrenceRow& row = *plan.recurrence;
  const memos::Recurrence recurrence{row.recurrence_type, row.interval_value, row.custom_unit, row.end_date,
                              row.max_occurrences};
  return memos::plan_occurrences(*start, first_day, last_day, std::nullopt, recurrence, limit);
}

}  // namespace quillet::memo_search
