// Calendar-day arithmetic of the memo search: the window of local days that a due-date range names, the
// instants that bound a range of created days (in UTC or in the local time zone), and the plan occurrences
// inside a window.
//
// Days are "%Y-%m-%d" texts and compare as text; instants are UTC texts with three fractional digits and "Z"
// ("2024-05-01T00:00:00.000Z").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/time.h"
#include "documents/memo_loading.h"

namespace quillet::memo_search {

// An inclusive range of local calendar days; last_day is never before first_day.
struct DueWindow {
  std::string first_day;
  std::string last_day;

  bool operator==(const DueWindow&) const = default;
};

// The window named by a due-date range whose end is exclusive: from the local day of `due_date_start` to the
// day before the local day of `due_date_end`. None when either text is no date or date-time, or the range is
// empty or reversed. Never fails.
std::optional<DueWindow> resolve_due_window(std::string_view due_date_start, std::string_view due_date_end);

// A half-open range of instants [start, end).
struct DayBounds {
  std::string start;
  std::string end;

  bool operator==(const DayBounds&) const = default;
};

// From the start of `first` to the start of the day after `last`, days taken in UTC.
DayBounds utc_day_bounds(core::Day first, core::Day last);

// The same with the days taken in the system's local time zone (read from TZ on each call). A midnight that
// occurs twice gives the earlier instant; a day whose midnight is skipped begins at its first existing time.
// None only for days whose start lies outside the representable instants (about 1677 to 2262).
std::optional<DayBounds> local_day_bounds(core::Day first, core::Day last);

// One day on which one plan occurs.
struct PlanOccurrence {
  std::string plan_id;
  std::string day;

  bool operator==(const PlanOccurrence&) const = default;
};

// The occurrences of the plans inside the window, in plan order and, within a plan, by day.
std::vector<PlanOccurrence> plan_occurrences_in_window(const std::vector<documents::MemoPlanRow>& plans,
                                                       const DueWindow& window);

// Whether plan_occurrences_in_window would give anything; stops at the first occurrence.
bool has_occurrence_in_window(const std::vector<documents::MemoPlanRow>& plans, const DueWindow& window);

}  // namespace quillet::memo_search
