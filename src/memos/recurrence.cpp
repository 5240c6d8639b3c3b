#include "memos/recurrence.h"

#include <chrono>
#include <limits>

#include "core/time.h"

namespace quillet::memos {

namespace {

using std::chrono::days;
using std::chrono::months;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;

constexpr int kMinYear = 0;
constexpr int kMaxYear = 9999;

bool in_range(const year_month_day& d) {
  return d.ok() && int(d.year()) >= kMinYear && int(d.year()) <= kMaxYear;
}

std::optional<year_month_day> parse_date(std::string_view text) {
  auto day = core::parse_day(text);
  if (!day || !in_range(*day)) return std::nullopt;
  return *day;
}

std::optional<year_month_day> add_days(const year_month_day& d, std::int64_t n) {
  // Past about 3.65 million days every step leaves the supported range; this also keeps the sum from overflowing.
  if (n > 4'000'000) return std::nullopt;
  year_month_day next{sys_days(d) + days(n)};
  if (!in_range(next)) return std::nullopt;
  return next;
}

// Adds calendar months; a day that the target month lacks becomes its last day.
std::optional<year_month_day> add_months(const year_month_day& d, std::int64_t n) {
  std::int64_t total = std::int64_t(int(d.year())) * 12 + (unsigned(d.month()) - 1) + n;
  std::int64_t y = total / 12;
  if (y < kMinYear || y > kMaxYear) return std::nullopt;
  auto ym = year(static_cast<int>(y)) / std::chrono::month(static_cast<unsigned>(total % 12 + 1));
  year_month_day next = ym / d.day();
  if (!next.ok()) next = year_month_day(std::chrono::year_month_day_last(ym / std::chrono::last));
  return next;
}

std::optional<year_month_day> step(const year_month_day& d, const Recurrence& r) {
  std::int64_t n = r.interval_value;
  const std::string& type = r.recurrence_type;
  if (type == "monthly") return add_months(d, n);
  if (type == "yearly") return add_months(d, 12 * n);
  if (type == "weekly") return add_days(d, 7 * n);
  if (type == "custom" && r.custom_unit == "weeks") return add_days(d, 7 * n);
  if (type == "custom" && r.custom_unit == "months") return add_months(d, n);
  return add_days(d, n);
}

}  // namespace

std::optional<std::string> local_due_date(std::string_view due) { return core::local_date_of_timestamp(due); }

bool recurrence_is_valid(std::string_view recurrence_type, std::int32_t interval_value,
                         const std::optional<std::string>& custom_unit) {
  if (interval_value < 1) return false;
  if (recurrence_type == "daily" || recurrence_type == "weekly" || recurrence_type == "monthly" ||
      recurrence_type == "yearly")
    return true;
  return recurrence_type == "custom" && custom_unit &&
         (*custom_unit == "days" || *custom_unit == "weeks" || *custom_unit == "months");
}

std::optional<std::string> next_occurrence_date(std::string_view date, const Recurrence& recurrence) {
  auto d = parse_date(date);
  if (!d) return std::nullopt;
  auto next = step(*d, recurrence);
  if (!next) return std::nullopt;
  return core::format_day(*next);
}

std::vector<std::string> plan_occurrences(std::string_view due_date, std::string_view window_start,
                                          std::string_view window_end, const std::optional<std::string>& after,
                                          const Recurrence& recurrence, std::uint64_t limit) {
  std::vector<std::string> out;
  if (!recurrence_is_valid(recurrence.recurrence_type, recurrence.interval_value, recurrence.custom_unit)) return out;
  auto due = parse_date(due_date);
  auto start = parse_date(window_start);
  auto end = parse_date(window_end);
  if (!due || !start || !end) return out;
  year_month_day effective_end = *end;
  if (recurrence.end_date) {
    if (auto last = parse_date(*recurrence.end_date); last && *last < effective_end) effective_end = *last;
  }
  std::optional<year_month_day> after_bound;
  if (after) after_bound = parse_date(*after);
  std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  if (recurrence.max_occurrences) max = *recurrence.max_occurrences < 0 ? 0 : std::uint64_t(*recurrence.max_occurrences);

  year_month_day current = *due;
  std::uint64_t emitted = 0;
  std::uint64_t index = 0;
  while (current <= effective_end) {
    if (emitted >= limit || index >= max) break;
    if (current >= *start && (!after_bound || current > *after_bound)) {
      out.push_back(core::format_day(current));
      ++emitted;
    }
    auto next = step(current, recurrence);
    if (!next || *next <= current) break;
    current = *next;
    ++index;
  }
  return out;
}

}  // namespace quillet::memos
