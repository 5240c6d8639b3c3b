// The inbox's time arithmetic: instants as milliseconds since the Unix epoch (UTC) and their written form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"

namespace quillet::panel_notifications {

// The inbox window: rows, items and unfinished quick recordings live at most 72 hours.
inline constexpr std::int64_t kInboxWindowMs = 259'200'000;

// The current time in milliseconds since the epoch.
std::int64_t inbox_now_ms();

// "2024-05-01T10:00:00+00:00", with ".mmm" before the offset only when the milliseconds are not zero; none when
// the instant lies outside the calendar range.
std::optional<std::string> format_inbox_time(std::int64_t ms);

// Milliseconds since the epoch of an RFC 3339 date-time ("T", "t" or a space between date and time, optional
// fraction whose whole milliseconds count, "Z" or an offset); the reader's error otherwise.
core::Result<std::int64_t> parse_rfc3339_millis(std::string_view text);

// a + b, held at the largest signed 64-bit value instead of overflowing.
std::int64_t saturating_add(std::int64_t a, std::int64_t b);

}  // namespace quillet::panel_notifications
