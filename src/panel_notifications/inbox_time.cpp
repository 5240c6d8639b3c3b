#include "panel_notifications/inbox_time.h"

#include <chrono>
#include <limits>

#include "core/time.h"

namespace quillet::panel_notifications {

namespace {

// The instant range core::UtcInstant holds, in milliseconds.
constexpr std::int64_t kLowestMs = std::numeric_limits<std::int64_t>::min() / 1'000'000 + 1;
constexpr std::int64_t kHighestMs = std::numeric_limits<std::int64_t>::max() / 1'000'000 - 1;

}  // namespace

std::int64_t inbox_now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(core::utc_now().time_since_epoch()).count();
}

std::optional<std::string> format_inbox_time(std::int64_t ms) {
  if (ms < kLowestMs || ms > kHighestMs) return std::nullopt;
  core::UtcInstant instant{std::chrono::milliseconds(ms)};
  return core::format_rfc3339_millis(instant);
}

core::Result<std::int64_t> parse_rfc3339_millis(std::string_view text) {
  core::UtcInstant instant = QUILLET_TRY(core::parse_rfc3339(text));
  return std::chrono::floor<std::chrono::milliseconds>(instant).time_since_epoch().count();
}

std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) {
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  }
  return sum;
}

}  // namespace quillet::panel_notifications
