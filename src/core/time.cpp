#include "core/time.h"

#include <cstdlib>
#include <exception>
#include <iterator>
#include <limits>

#include <date/tz.h>
#include <fmt/format.h>

namespace quillet::core {
namespace {

using std::chrono::days;
using std::chrono::floor;
using std::chrono::minutes;
using std::chrono::nanoseconds;
using std::chrono::seconds;
using std::chrono::sys_seconds;

constexpr std::string_view kTooShort = "premature end of input";
constexpr std::string_view kInvalid = "input contains invalid characters";
constexpr std::string_view kTrailing = "trailing input";
constexpr std::string_view kOutOfRange = "input is out of range";
constexpr std::string_view kBadFormat = "bad or unsupported format string";

constexpr std::string_view kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};
constexpr std::string_view kWeekdayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                              "Thursday", "Friday", "Saturday"};

// ---- Writing -------------------------------------------------------------------------------------------------

// A moment split into calendar day, time of day and the nanoseconds below the second.
struct Civil {
  Day day{};
  int hour = 0, minute = 0, second = 0;
  std::uint32_t nanos = 0;
};

template <class Clock>
Civil split(std::chrono::time_point<Clock, nanoseconds> t) {
  auto day_start = floor<days>(t);
  std::chrono::hh_mm_ss<nanoseconds> tod(t - day_start);
  return Civil{Day(std::chrono::sys_days(day_start.time_since_epoch())), static_cast<int>(tod.hours().count()),
               static_cast<int>(tod.minutes().count()), static_cast<int>(tod.seconds().count()),
               static_cast<std::uint32_t>(tod.subseconds().count())};
}

void append_year(std::string& out, int year) {
  if (year >= 0 && year <= 9999) {
    fmt::format_to(std::back_inserter(out), "{:04}", year);
  } else {
    fmt::format_to(std::back_inserter(out), "{:+05}", year);
  }
}

void append_day(std::string& out, Day day) {
  append_year(out, static_cast<int>(day.year()));
  fmt::format_to(std::back_inserter(out), "-{:02}-{:02}", static_cast<unsigned>(day.month()),
                 static_cast<unsigned>(day.day()));
}

void append_date_time(std::string& out, const Civil& c) {
  append_day(out, c.day);
  fmt::format_to(std::back_inserter(out), "T{:02}:{:02}:{:02}", c.hour, c.minute, c.second);
}

// Appends "." and the first `digits` fraction digits of `nanos`.
void append_fraction(std::string& out, std::uint32_t nanos, int digits) {
  std::uint32_t value = nanos;
  for (int i = digits; i < 9; ++i) value /= 10;
  fmt::format_to(std::back_inserter(out), ".{:0{}}", value, digits);
}

// The date and time of `c`, then "." and `digits` fraction digits unless `digits` is 0, then `zone`.
std::string civil_text(const Civil& c, int digits, std::string_view zone) {
  std::string out;
  append_date_time(out, c);
  if (digits != 0) append_fraction(out, c.nanos, digits);
  out += zone;
  return out;
}

// ---- Reading -------------------------------------------------------------------------------------------------

// Reads the fixed text forms field by field; the first failure is kept as the error text.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool ok() const { return error_.empty(); }
  std::string_view error() const { return error_; }
  bool at_end() const { return pos_ == text_.size(); }
  bool next_is(char c) const { return pos_ < text_.size() && text_[pos_] == c; }

  // Reads `min_digits` to `max_digits` decimal digits, as many as there are.
  int number(int min_digits, int max_digits) {
    if (!ok()) return 0;
    int value = 0;
    int count = 0;
    while (count < max_digits && pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
      value = value * 10 + (text_[pos_++] - '0');
      ++count;
    }
    if (count < min_digits) fail_here();
    return value;
  }

  // Reads one of `chars` and returns it.
  char one_of(std::string_view chars) {
    if (!ok()) return 0;
    if (pos_ < text_.size() && chars.find(text_[pos_]) != std::string_view::npos) return text_[pos_++];
    fail_here();
    return 0;
  }

  void literal(char c) { one_of(std::string_view(&c, 1)); }

  // Reads an optional fraction: "." and 1 to `max_digits` digits, of which the first nine count.
  std::uint32_t fraction(int max_digits) {
    if (!ok() || !next_is('.')) return 0;
    ++pos_;
    std::uint32_t nanos = 0;
    int count = 0;
    while (count < max_digits && pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
      if (count < 9) nanos = nanos * 10 + static_cast<std::uint32_t>(text_[pos_] - '0');
      ++pos_;
      ++count;
    }
    if (count == 0) fail_here();
    for (int i = count; i < 9; ++i) nanos *= 10;
    return nanos;
  }

  void end() {
    if (ok() && !at_end()) error_ = kTrailing;
  }

  void fail(std::string_view error) {
    if (ok()) error_ = error;
  }

 private:
  void fail_here() { fail(at_end() ? kTooShort : kInvalid); }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::string_view error_;
};

// Field widths: RFC 3339 wants exactly 4-2-2 digits; the naive forms take 1-4 for the year, 1-2 for the rest.
struct Widths {
  int year_min, field_min;
};
constexpr Widths kStrict{4, 2};
constexpr Widths kLenient{1, 1};

Day read_day(Reader& r, Widths w) {
  int year = r.number(w.year_min, 4);
  r.literal('-');
  int month = r.number(w.field_min, 2);
  r.literal('-');
  int day = r.number(w.field_min, 2);
  if (!r.ok()) return {};
  Day d{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
        std::chrono::day(static_cast<unsigned>(day))};
  if (!d.ok()) r.fail(kOutOfRange);
  return d;
}

void read_time(Reader& r, Widths w, Civil& c) {
  c.hour = r.number(w.field_min, 2);
  r.literal(':');
  c.minute = r.number(w.field_min, 2);
  r.literal(':');
  c.second = r.number(w.field_min, 2);
  if (r.ok() && (c.hour > 23 || c.minute > 59 || c.second > 59)) r.fail(kOutOfRange);
}

seconds seconds_since_epoch(const Civil& c) {
  return std::chrono::sys_days(c.day).time_since_epoch() + std::chrono::hours(c.hour) + minutes(c.minute) +
         seconds(c.second);
}

// An RFC 3339 text as UTC seconds plus the nanoseconds below them.
struct Rfc3339 {
  sys_seconds utc;
  std::uint32_t nanos = 0;
};

Result<Rfc3339> read_rfc3339(std::string_view text) {
  Reader r(text);
  Civil c;
  c.day = read_day(r, kStrict);
  r.one_of("Tt ");
  read_time(r, kStrict, c);
  c.nanos = r.fraction(std::numeric_limits<int>::max());
  minutes offset{0};
  char sign = r.one_of("Zz+-");
  if (sign == '+' || sign == '-') {
    int hours = r.number(2, 2);
    r.literal(':');
    int mins = r.number(2, 2);
    if (r.ok() && (hours > 23 || mins > 59)) r.fail(kOutOfRange);
    offset = std::chrono::hours(hours) + minutes(mins);
    if (sign == '-') offset = -offset;
  }
  r.end();
  if (!r.ok()) return fail(std::string(r.error()));
  return Rfc3339{sys_seconds(seconds_since_epoch(c) - offset), c.nanos};
}

// A naive text as wall-clock seconds plus the nanoseconds below them.
struct Naive {
  date::local_seconds wall;
  std::uint32_t nanos = 0;
};

Result<Naive> read_naive(std::string_view text, std::string_view format) {
  bool with_time = format == kNaiveDateTimeWithFraction || format == kNaiveDateTime;
  if (!with_time && format != kNaiveDate) return fail(std::string(kBadFormat));
  Reader r(text);
  Civil c;
  c.day = read_day(r, kLenient);
  if (with_time) {
    r.literal('T');
    read_time(r, kLenient, c);
    if (format == kNaiveDateTimeWithFraction) c.nanos = r.fraction(9);
  }
  r.end();
  if (!r.ok()) return fail(std::string(r.error()));
  return Naive{date::local_seconds(seconds_since_epoch(c)), c.nanos};
}

// The instant of `whole` seconds plus `nanos`, when UtcInstant can hold it.
std::optional<UtcInstant> make_instant(sys_seconds whole, std::uint32_t nanos) {
  constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 1'000'000'000 - 1;
  std::int64_t s = whole.time_since_epoch().count();
  if (s < -kLimit || s > kLimit) return std::nullopt;
  return UtcInstant(seconds(s) + nanoseconds(nanos));
}

}  // namespace

UtcInstant utc_now() { return std::chrono::time_point_cast<nanoseconds>(std::chrono::system_clock::now()); }

std::string format_rfc3339(UtcInstant t) {
  Civil c = split(t);
  int digits = c.nanos == 0 ? 0 : c.nanos % 1'000'000 == 0 ? 3 : c.nanos % 1'000 == 0 ? 6 : 9;
  return civil_text(c, digits, "+00:00");
}

std::string format_utc_seconds(UtcInstant t) { return civil_text(split(t), 0, "Z"); }

std::string format_utc_millis(UtcInstant t) { return civil_text(split(t), 3, "Z"); }

std::string format_rfc3339_millis(UtcInstant t) {
  Civil c = split(t);
  return civil_text(c, c.nanos / 1'000'000 != 0 ? 3 : 0, "+00:00");
}

std::string format_utc_micros(UtcInstant t) { return civil_text(split(t), 6, "Z"); }

std::string format_day(Day day) {
  std::string out;
  append_day(out, day);
  return out;
}

std::string format_local_date_time(LocalDateTime t) { return civil_text(split(t), 0, ""); }

std::string format_long_date_time(LocalDateTime t) {
  Civil c = split(t);
  std::string out = fmt::format("{} {:02}, ", kMonthNames[static_cast<unsigned>(c.day.month()) - 1],
                                static_cast<unsigned>(c.day.day()));
  append_year(out, static_cast<int>(c.day.year()));
  fmt::format_to(std::back_inserter(out), " at {:02}:{:02}", c.hour, c.minute);
  return out;
}

std::string format_weekday(Day day) {
  return std::string(kWeekdayNames[std::chrono::weekday(std::chrono::sys_days(day)).c_encoding()]);
}

Result<UtcInstant> parse_rfc3339(std::string_view text) {
  auto parsed = QUILLET_TRY(read_rfc3339(text));
  auto instant = make_instant(parsed.utc, parsed.nanos);
  if (!instant) return fail(std::string(kOutOfRange));
  return *instant;
}

Result<LocalDateTime> parse_naive(std::string_view text, std::string_view format) {
  auto parsed = QUILLET_TRY(read_naive(text, format));
  auto instant = make_instant(sys_seconds(parsed.wall.time_since_epoch()), parsed.nanos);
  if (!instant) return fail(std::string(kOutOfRange));
  return LocalDateTime(instant->time_since_epoch());
}

Result<Day> parse_day(std::string_view text) {
  auto parsed = QUILLET_TRY(read_naive(text, kNaiveDate));
  return Day(std::chrono::sys_days(floor<days>(parsed.wall.time_since_epoch())));
}

bool is_canonical_day(std::string_view text) {
  auto day = parse_day(text);
  return day.has_value() && format_day(*day) == text;
}

// ---- Local zone ----------------------------------------------------------------------------------------------
//
// A null zone_ stands for UTC when the tz database itself cannot be used.

namespace {

// Finds a zone and loads its data, so that later queries cannot fail. Null when either step fails.
const date::time_zone* load_zone(std::string_view name) {
  try {
    const date::time_zone* zone = date::locate_zone(name);
    zone->get_info(sys_seconds{});
    return zone;
  } catch (const std::exception&) {
    return nullptr;
  }
}

const date::time_zone* load_current_zone() {
  try {
    const date::time_zone* zone = date::current_zone();
    zone->get_info(sys_seconds{});
    return zone;
  } catch (const std::exception&) {
    return nullptr;
  }
}

// The wall-clock seconds of `wall` as an instant under `policy`, or none.
std::optional<sys_seconds> resolve(const date::time_zone* zone, date::local_seconds wall, DstPolicy policy) {
  if (zone == nullptr) return sys_seconds(wall.time_since_epoch());
  date::local_info info = zone->get_info(wall);
  switch (info.result) {
    case date::local_info::unique:
      return sys_seconds(wall.time_since_epoch() - info.first.offset);
    case date::local_info::ambiguous:
      // `first` is the period before the clocks went back; its offset is larger, so its instant is earlier.
      if (policy == DstPolicy::Reject) return std::nullopt;
      return sys_seconds(wall.time_since_epoch() - info.first.offset);
    case date::local_info::nonexistent:
      if (policy != DstPolicy::EarlierOrGapEnd) return std::nullopt;
      return info.second.begin;
  }
  return std::nullopt;
}

date::local_seconds to_local_seconds(const date::time_zone* zone, sys_seconds t) {
  seconds offset = zone == nullptr ? seconds(0) : zone->get_info(t).offset;
  return date::local_seconds(t.time_since_epoch() + offset);
}

Day day_of(date::local_seconds wall) {
  return Day(std::chrono::sys_days(floor<days>(wall.time_since_epoch())));
}

}  // namespace

LocalZone LocalZone::current() {
  if (const char* tz = std::getenv("TZ")) {
    std::string_view name(tz);
    if (name.starts_with(':')) name.remove_prefix(1);
    const date::time_zone* zone = name.empty() ? nullptr : load_zone(name);
    return LocalZone(zone != nullptr ? zone : load_zone("UTC"));
  }
  const date::time_zone* zone = load_current_zone();
  return LocalZone(zone != nullptr ? zone : load_zone("UTC"));
}

Result<LocalZone> LocalZone::named(std::string_view name) {
  const date::time_zone* zone = load_zone(name);
  if (zone == nullptr) return fail(fmt::format("Unknown time zone \"{}\"", name));
  return LocalZone(zone);
}

std::string_view LocalZone::name() const { return zone_ == nullptr ? std::string_view("UTC") : zone_->name(); }

LocalDateTime LocalZone::to_local(UtcInstant t) const {
  auto whole = floor<seconds>(t);
  date::local_seconds wall = to_local_seconds(zone_, whole);
  return LocalDateTime(wall.time_since_epoch() + (t - whole));
}

Day LocalZone::local_date(UtcInstant t) const { return day_of(to_local_seconds(zone_, floor<seconds>(t))); }

std::optional<UtcInstant> LocalZone::local_midnight(Day day) const {
  auto whole = resolve(zone_, date::local_seconds(std::chrono::sys_days(day).time_since_epoch()),
                       DstPolicy::EarlierOrGapEnd);
  return whole ? make_instant(*whole, 0) : std::nullopt;
}

std::optional<UtcInstant> LocalZone::from_local(LocalDateTime wall, DstPolicy policy) const {
  // Clock changes fall on whole seconds, so the whole second decides how the time is read.
  auto whole = floor<seconds>(wall);
  auto resolved = resolve(zone_, date::local_seconds(whole.time_since_epoch()), policy);
  if (!resolved) return std::nullopt;
  return make_instant(*resolved, static_cast<std::uint32_t>((wall - whole).count()));
}

std::optional<std::string> local_date_of_timestamp(std::string_view text) {
  return local_date_of_timestamp(text, LocalZone::current());
}

std::optional<std::string> local_date_of_timestamp(std::string_view text, const LocalZone& zone) {
  // Works on whole seconds rather than UtcInstant, so that every four-digit year is understood.
  if (auto instant = read_rfc3339(text)) {
    return format_day(day_of(to_local_seconds(zone.zone_, instant->utc)));
  }
  for (std::string_view format : {kNaiveDateTimeWithFraction, kNaiveDateTime}) {
    auto naive = read_naive(text, format);
    if (naive && resolve(zone.zone_, naive->wall, DstPolicy::Reject)) return format_day(day_of(naive->wall));
  }
  if (auto day = parse_day(text)) return format_day(*day);
  return std::nullopt;
}

std::uint64_t elapsed_ms(std::chrono::steady_clock::time_point start) {
  auto elapsed = std::chrono::steady_clock::now() - start;
  if (elapsed.count() < 0) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

}  // namespace quillet::core
