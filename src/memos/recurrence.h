// Calendar rules of plans: the local date of a due value, whether a recurrence is usable, the next occurrence
// and the occurrence dates of a recurring plan inside a window. Dates are "%Y-%m-%d" texts; the supported range
// is the years 0000 to 9999, and a step beyond it ends a list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::memos {

// One plan's recurrence (a row of memo_plan_recurrence).
struct Recurrence {
  std::string recurrence_type;           // "daily", "weekly", "monthly", "yearly" or "custom"
  std::int32_t interval_value = 1;       // units between occurrences; usable from 1
  std::optional<std::string> custom_unit;  // "days", "weeks" or "months" for "custom"
  std::optional<std::string> end_date;   // last possible occurrence date
  std::optional<std::int32_t> max_occurrences;  // occurrences counted from the due date
};

// The calendar date of a due value in the device's time zone: an RFC 3339 date-time converted to local time, a
// local date-time that denotes exactly one instant, or a plain date; none otherwise.
std::optional<std::string> local_due_date(std::string_view due);

bool recurrence_is_valid(std::string_view recurrence_type, std::int32_t interval_value,
                         const std::optional<std::string>& custom_unit);

// The date one step after `date`, or none when `date` does not parse or the step leaves the supported range.
std::optional<std::string> next_occurrence_date(std::string_view date, const Recurrence& recurrence);

// Occurrence dates from `due_date` on that lie in [window_start, window_end], later than `after` when it is
// given and parses, at most `limit` of them, in ascending order.
std::vector<std::string> plan_occurrences(std::string_view due_date, std::string_view window_start,
                                          std::string_view window_end, const std::optional<std::string>& after,
                                          const Recurrence& recurrence, std::uint64_t limit);

}  // namespace quillet::memos
