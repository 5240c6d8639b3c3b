// Instants, calendar days, wall-clock times and the written forms the program uses for them; parsing of
// RFC 3339 and of the fixed naive forms; the system's local time zone and its clock changes.
//
// Format strings follow the strftime/chrono style; "%.f" means an optional "." followed by 1 to 9 fraction
// digits. Years 0 to 9999 are written with four digits ("0999"); other years get a sign ("+10000", "-0001").
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"

namespace date {
class time_zone;
}

namespace quillet::core {

// A point in time, in nanoseconds since the Unix epoch (UTC, leap seconds not counted). Its range is about
// 1677-09-21 to 2262-04-11; parsers and conversions report instants outside it as out of range.
using UtcInstant = std::chrono::sys_time<std::chrono::nanoseconds>;
// A wall-clock date and time without zone or offset, nanosecond precision (same range as UtcInstant).
using LocalDateTime = std::chrono::local_time<std::chrono::nanoseconds>;
// A calendar day.
using Day = std::chrono::year_month_day;

UtcInstant utc_now();

// Written forms of an instant, all in UTC.
// "2024-05-01T10:00:00.123+00:00": no fraction, or 3, 6 or 9 digits, the fewest that hold the instant exactly.
std::string format_rfc3339(UtcInstant t);
// "2024-05-01T10:00:00Z": whole seconds ("%Y-%m-%dT%H:%M:%SZ").
std::string format_utc_seconds(UtcInstant t);
// "2024-05-01T10:00:00.000Z": always 3 fraction digits.
std::string format_utc_millis(UtcInstant t);
// "2024-05-01T10:00:00+00:00", or "2024-05-01T10:00:00.120+00:00" when the milliseconds are not zero; finer
// digits are dropped.
std::string format_rfc3339_millis(UtcInstant t);
// "2024-05-01T10:00:00.123456Z": always 6 fraction digits (the log timestamp).
std::string format_utc_micros(UtcInstant t);

// "2024-05-01" ("%Y-%m-%d").
std::string format_day(Day day);
// "2024-05-01T09:30:00" ("%Y-%m-%dT%H:%M:%S", fraction dropped).
std::string format_local_date_time(LocalDateTime t);
// "March 05, 2025 at 14:07" ("%B %d, %Y at %H:%M", English month names).
std::string format_long_date_time(LocalDateTime t);
// "Saturday" ("%A", English weekday names).
std::string format_weekday(Day day);

// Reads an RFC 3339 date-time: "YYYY-MM-DD", then "T", "t" or a space, "hh:mm:ss", an optional fraction ("."
// and one or more digits; digits past the ninth are ignored), then "Z", "z" or an offset "+hh:mm" / "-hh:mm".
Result<UtcInstant> parse_rfc3339(std::string_view text);

// The naive forms parse_naive understands.
inline constexpr std::string_view kNaiveDateTimeWithFraction = "%Y-%m-%dT%H:%M:%S%.f";
inline constexpr std::string_view kNaiveDateTime = "%Y-%m-%dT%H:%M:%S";
inline constexpr std::string_view kNaiveDate = "%Y-%m-%d";

// Reads a date-time without offset in one of the three forms above ("%Y-%m-%d" gives midnight); any other
// format fails with "bad or unsupported format string". As in chrono-style parsing, "%Y" takes 1 to 4 digits
// and the other fields 1 or 2, so "2024-5-1" is read as 2024-05-01.
Result<LocalDateTime> parse_naive(std::string_view text, std::string_view format);
// Reads a day in the form "%Y-%m-%d" (same leniency as parse_naive).
Result<Day> parse_day(std::string_view text);
// True when `text` parses as "%Y-%m-%d" and format_day of the result gives `text` back.
bool is_canonical_day(std::string_view text);

// How a wall-clock time is turned into an instant when the zone's clocks change around it.
enum class DstPolicy {
  // A time that is skipped (clocks go forward) or occurs twice (clocks go back) gives none.
  Reject,
  // A time that occurs twice gives the earlier instant; a skipped time gives none.
  Earlier,
  // A time that occurs twice gives the earlier instant; a skipped time gives the instant at which the gap
  // ends, i.e. the first wall-clock time after it that exists.
  EarlierOrGapEnd,
};

// A time zone of the tz database.
class LocalZone {
 public:
  // The system's local time zone: the zone named by the TZ environment variable when it is set (a leading ':'
  // is ignored), otherwise the zone of /etc/localtime. A TZ that names no known zone, or no readable
  // /etc/localtime, gives UTC, as the C library does. Read anew on every call.
  static LocalZone current();
  // The zone with this tz database name ("Europe/Berlin").
  static Result<LocalZone> named(std::string_view name);

  std::string_view name() const;

  LocalDateTime to_local(UtcInstant t) const;
  // The local calendar day of an instant.
  Day local_date(UtcInstant t) const;
  // The instant at which `day` begins here. Midnight that occurs twice gives the earlier instant; midnight that
  // is skipped gives the first existing time of the day. None only when the instant is outside UtcInstant's
  // range.
  std::optional<UtcInstant> local_midnight(Day day) const;
  // The instant of a wall-clock time here, with the given reading of skipped and repeated times. None also when
  // the instant is outside UtcInstant's range.
  std::optional<UtcInstant> from_local(LocalDateTime wall, DstPolicy policy) const;

 private:
  explicit LocalZone(const date::time_zone* zone) : zone_(zone) {}
  friend std::optional<std::string> local_date_of_timestamp(std::string_view text, const LocalZone& zone);

  const date::time_zone* zone_;
};

// The local calendar day ("%Y-%m-%d") that a date or date-time text denotes, or none when the text is none of
// these forms, tried in order: an RFC 3339 date-time (converted to the local zone); "%Y-%m-%dT%H:%M:%S%.f" and
// then "%Y-%m-%dT%H:%M:%S" as local time, its own day, but only when that local time exists exactly once; a
// plain "%Y-%m-%d". Uses LocalZone::current() unless a zone is given.
std::optional<std::string> local_date_of_timestamp(std::string_view text);
std::optional<std::string> local_date_of_timestamp(std::string_view text, const LocalZone& zone);

// Whole milliseconds elapsed on the monotonic clock since `start`, truncated; 0 if `start` lies ahead.
std::uint64_t elapsed_ms(std::chrono::steady_clock::time_point start);

}  // namespace quillet::core
