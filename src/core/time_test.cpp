#include "core/time.h"

#include <cstdlib>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/test_support/env_guard.h"

namespace quillet::core {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

UtcInstant utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0, nanoseconds frac = 0ns) {
  return UtcInstant(sys_days(year(y) / month(mo) / day(d))) + hours(h) + minutes(mi) + seconds(s) + frac;
}

LocalDateTime wall(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0, nanoseconds frac = 0ns) {
  return LocalDateTime(local_days(year(y) / month(mo) / day(d))) + hours(h) + minutes(mi) + seconds(s) + frac;
}

std::string text_or_none(const std::optional<UtcInstant>& t) { return t ? format_utc_millis(*t) : "none"; }

// Sets TZ for the length of a test and restores the previous value.
class TimeZoneTest : public ::testing::Test {
 protected:
  void set_tz(const char* value) { tz_.set("TZ", value); }

 private:
  quillet::test_support::EnvGuard tz_;
};

TEST(TimeFormat, InstantForms) {
  struct Case {
    UtcInstant t;
    std::string_view t1, t2, t3, t4, t5;
  };
  const UtcInstant base = utc(2024, 5, 1, 10, 0, 0);
  const Case cases[] = {
      {base, "2024-05-01T10:00:00+00:00", "2024-05-01T10:00:00Z", "2024-05-01T10:00:00.000Z",
       "2024-05-01T10:00:00+00:00", "2024-05-01T10:00:00.000000Z"},
      // Whole milliseconds: three digits, trailing zero kept.
      {base + 120ms, "2024-05-01T10:00:00.120+00:00", "2024-05-01T10:00:00Z", "2024-05-01T10:00:00.120Z",
       "2024-05-01T10:00:00.120+00:00", "2024-05-01T10:00:00.120000Z"},
      {base + 123456us, "2024-05-01T10:00:00.123456+00:00", "2024-05-01T10:00:00Z", "2024-05-01T10:00:00.123Z",
       "2024-05-01T10:00:00.123+00:00", "2024-05-01T10:00:00.123456Z"},
      {base + 5us, "2024-05-01T10:00:00.000005+00:00", "2024-05-01T10:00:00Z", "2024-05-01T10:00:00.000Z",
       "2024-05-01T10:00:00+00:00", "2024-05-01T10:00:00.000005Z"},
      // Digits are cut, never rounded up into the next second.
      {base + 999'999'999ns, "2024-05-01T10:00:00.999999999+00:00", "2024-05-01T10:00:00Z",
       "2024-05-01T10:00:00.999Z", "2024-05-01T10:00:00.999+00:00", "2024-05-01T10:00:00.999999Z"},
      {base + 1ns, "2024-05-01T10:00:00.000000001+00:00", "2024-05-01T10:00:00Z", "2024-05-01T10:00:00.000Z",
       "2024-05-01T10:00:00+00:00", "2024-05-01T10:00:00.000000Z"},
      // Before the epoch the fraction still counts up from the second before.
      {utc(1970, 1, 1) - 500ms, "1969-12-31T23:59:59.500+00:00", "1969-12-31T23:59:59Z",
       "1969-12-31T23:59:59.500Z", "1969-12-31T23:59:59.500+00:00", "1969-12-31T23:59:59.500000Z"},
      {utc(2000, 2, 29, 23, 59, 59), "2000-02-29T23:59:59+00:00", "2000-02-29T23:59:59Z",
       "2000-02-29T23:59:59.000Z", "2000-02-29T23:59:59+00:00", "2000-02-29T23:59:59.000000Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t1);
    EXPECT_EQ(format_rfc3339(c.t), c.t1);
    EXPECT_EQ(format_utc_seconds(c.t), c.t2);
    EXPECT_EQ(format_utc_millis(c.t), c.t3);
    EXPECT_EQ(format_rfc3339_millis(c.t), c.t4);
    EXPECT_EQ(format_utc_micros(c.t), c.t5);
  }
}

TEST(TimeFormat, DaysAndWallClockForms) {
  EXPECT_EQ(format_day(year(2024) / 5 / 1), "2024-05-01");
  // Years pad to four digits; outside 0..9999 they carry a sign.
  EXPECT_EQ(format_day(year(999) / 1 / 2), "0999-01-02");
  EXPECT_EQ(format_day(year(5) / 12 / 31), "0005-12-31");
  EXPECT_EQ(format_day(year(10000) / 1 / 1), "+10000-01-01");
  EXPECT_EQ(format_day(year(-1) / 1 / 1), "-0001-01-01");

  EXPECT_EQ(format_local_date_time(wall(2024, 5, 1, 9, 30, 0, 999ms)), "2024-05-01T09:30:00");
  EXPECT_EQ(format_long_date_time(wall(2025, 3, 5, 14, 7, 59)), "March 05, 2025 at 14:07");
  EXPECT_EQ(format_long_date_time(wall(2024, 12, 31, 0, 0)), "December 31, 2024 at 00:00");
  EXPECT_EQ(format_long_date_time(wall(2024, 1, 9, 23, 5)), "January 09, 2024 at 23:05");

  const char* names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  for (int i = 0; i < 7; ++i) {
    Day d(sys_days(year(2024) / 5 / 5) + days(i));  // 2024-05-05 is a Sunday
    EXPECT_EQ(format_weekday(d), names[i]) << format_day(d);
  }
}

TEST(TimeParse, Rfc3339) {
  struct Case {
    std::string_view text;
    std::string_view expected;  // T1 form, or the error text
  };
  const Case cases[] = {
      {"2024-05-01T10:00:00Z", "2024-05-01T10:00:00+00:00"},
      {"2024-05-01t10:00:00z", "2024-05-01T10:00:00+00:00"},
      {"2024-05-01 10:00:00Z", "2024-05-01T10:00:00+00:00"},
      {"2024-05-01T12:00:00+02:00", "2024-05-01T10:00:00+00:00"},
      {"2024-05-01T05:30:00.5-04:30", "2024-05-01T10:00:00.500+00:00"},
      {"2024-05-01T00:30:00-00:00", "2024-05-01T00:30:00+00:00"},
      {"2024-05-01T00:30:00+01:00", "2024-04-30T23:30:00+00:00"},
      {"2024-05-01T10:00:00.123456789123Z", "2024-05-01T10:00:00.123456789+00:00"},
      {"2024-02-29T10:00:00Z", "2024-02-29T10:00:00+00:00"},
      {"", "premature end of input"},
      {"2024-05-01", "premature end of input"},
      {"2024-05-01T10:00:00", "premature end of input"},
      {"2024-05-01T10:00:00.", "premature end of input"},
      {"2024-5-01T10:00:00Z", "input contains invalid characters"},
      {"2024-05-01X10:00:00Z", "input contains invalid characters"},
      {"2024-05-01T10:00:00.Z", "input contains invalid characters"},
      {"2024-05-01T10:00:00+0200", "input contains invalid characters"},
      {"2024-05-01T10:00:00Z ", "trailing input"},
      {"2024-05-01T24:00:00Z", "input is out of range"},
      {"2024-05-01T10:00:60Z", "input is out of range"},
      {"2023-02-29T10:00:00Z", "input is out of range"},
      {"2024-05-01T10:00:00+24:00", "input is out of range"},
      // Beyond what a nanosecond instant can hold.
      {"9999-12-31T23:59:59Z", "input is out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = parse_rfc3339(c.text);
    EXPECT_EQ(r.has_value() ? format_rfc3339(*r) : r.error().message(), c.expected);
  }
}

TEST(TimeParse, NaiveForms) {
  struct Case {
    std::string_view text, format;
    std::string_view expected;  // "%Y-%m-%dT%H:%M:%S" + fraction digits, or the error text
  };
  const Case cases[] = {
      {"2024-05-01T09:30:00", kNaiveDateTimeWithFraction, "2024-05-01T09:30:00"},
      {"2024-05-01T09:30:00.5", kNaiveDateTimeWithFraction, "2024-05-01T09:30:00.500000000"},
      {"2024-05-01T09:30:00.123456789", kNaiveDateTimeWithFraction, "2024-05-01T09:30:00.123456789"},
      {"2024-5-1T9:3:7", kNaiveDateTimeWithFraction, "2024-05-01T09:03:07"},
      {"2024-05-01T09:30:00.1234567891", kNaiveDateTimeWithFraction, "trailing input"},
      {"2024-05-01T09:30:00.", kNaiveDateTimeWithFraction, "premature end of input"},
      {"2024-05-01T09:30", kNaiveDateTimeWithFraction, "premature end of input"},
      {"2024-05-01t09:30:00", kNaiveDateTimeWithFraction, "input contains invalid characters"},
      {"2024-05-01T09:30:00Z", kNaiveDateTimeWithFraction, "trailing input"},
      {"2024-05-01T09:30:00", kNaiveDateTime, "2024-05-01T09:30:00"},
      {"2024-05-01T09:30:00.5", kNaiveDateTime, "trailing input"},
      {"2024-05-01T09:61:00", kNaiveDateTime, "input is out of range"},
      {"2024-05-01", kNaiveDate, "2024-05-01T00:00:00"},
      {"2024-05-01T00:00:00", kNaiveDate, "trailing input"},
      {"2024-13-01", kNaiveDate, "input is out of range"},
      {"20240-01-01", kNaiveDate, "input contains invalid characters"},
      {"01/05/2024", "%d/%m/%Y", "bad or unsupported format string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " as " + std::string(c.format));
    auto r = parse_naive(c.text, c.format);
    if (!r) {
      EXPECT_EQ(r.error().message(), c.expected);
      continue;
    }
    std::string got = format_local_date_time(*r);
    auto frac = *r - floor<seconds>(*r);
    if (frac != 0ns) got += fmt::format(".{:09}", frac.count());
    EXPECT_EQ(got, c.expected);
  }
}

TEST(TimeParse, CanonicalDay) {
  struct Case {
    std::string_view text;
    bool canonical;
  };
  const Case cases[] = {
      {"2024-05-01", true},  {"2024-02-29", true},   {"0999-01-01", true},   {"2023-02-29", false},
      {"2024-5-01", false},  {"999-01-01", false},   {"2024-05-01 ", false}, {" 2024-05-01", false},
      {"+2024-05-01", false}, {"2024-05-01T00:00:00", false}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_canonical_day(c.text), c.canonical) << c.text;
  ASSERT_TRUE(parse_day("2024-5-1").has_value());
  EXPECT_EQ(*parse_day("2024-5-1"), year(2024) / 5 / 1);
  // Days are not limited to the instant range.
  EXPECT_TRUE(is_canonical_day("9999-12-31"));
}

TEST_F(TimeZoneTest, CurrentZoneFollowsTz) {
  set_tz("Europe/Berlin");
  EXPECT_EQ(LocalZone::current().name(), "Europe/Berlin");
  set_tz(":America/New_York");
  EXPECT_EQ(LocalZone::current().name(), "America/New_York");
  set_tz("No/Such_Zone");
  EXPECT_EQ(LocalZone::current().name(), "UTC");
  set_tz("");
  EXPECT_EQ(LocalZone::current().name(), "UTC");
  EXPECT_FALSE(LocalZone::named("No/Such_Zone").has_value());
}

TEST_F(TimeZoneTest, FromLocalAcrossClockChanges) {
  struct Case {
    const char* zone;
    LocalDateTime wall;
    std::string_view reject, earlier, earlier_or_gap_end;
  };
  const Case cases[] = {
      // Berlin, 2024-03-31: 02:00 CET jumps to 03:00 CEST at 01:00 UTC.
      {"Europe/Berlin", wall(2024, 3, 31, 2, 30), "none", "none", "2024-03-31T01:00:00.000Z"},
      {"Europe/Berlin", wall(2024, 3, 31, 2, 0), "none", "none", "2024-03-31T01:00:00.000Z"},
      {"Europe/Berlin", wall(2024, 3, 31, 1, 59, 59, 999ms), "2024-03-31T00:59:59.999Z",
       "2024-03-31T00:59:59.999Z", "2024-03-31T00:59:59.999Z"},
      {"Europe/Berlin", wall(2024, 3, 31, 3, 0), "2024-03-31T01:00:00.000Z", "2024-03-31T01:00:00.000Z",
       "2024-03-31T01:00:00.000Z"},
      // Berlin, 2024-10-27: 03:00 CEST goes back to 02:00 CET at 01:00 UTC; 02:00-02:59 happen twice.
      {"Europe/Berlin", wall(2024, 10, 27, 2, 30, 0, 250ms), "none", "2024-10-27T00:30:00.250Z",
       "2024-10-27T00:30:00.250Z"},
      {"Europe/Berlin", wall(2024, 10, 27, 2, 0), "none", "2024-10-27T00:00:00.000Z", "2024-10-27T00:00:00.000Z"},
      {"Europe/Berlin", wall(2024, 10, 27, 3, 0), "2024-10-27T02:00:00.000Z", "2024-10-27T02:00:00.000Z",
       "2024-10-27T02:00:00.000Z"},
      // New York, 2024-03-10: 02:00 EST jumps to 03:00 EDT at 07:00 UTC.
      {"America/New_York", wall(2024, 3, 10, 2, 15), "none", "none", "2024-03-10T07:00:00.000Z"},
      // New York, 2024-11-03: 02:00 EDT goes back to 01:00 EST at 06:00 UTC; 01:00-01:59 happen twice.
      {"America/New_York", wall(2024, 11, 3, 1, 30), "none", "2024-11-03T05:30:00.000Z",
       "2024-11-03T05:30:00.000Z"},
      {"America/New_York", wall(2024, 11, 3, 0, 59, 59), "2024-11-03T04:59:59.000Z", "2024-11-03T04:59:59.000Z",
       "2024-11-03T04:59:59.000Z"},
      {"America/New_York", wall(2024, 7, 1, 12, 0), "2024-07-01T16:00:00.000Z", "2024-07-01T16:00:00.000Z",
       "2024-07-01T16:00:00.000Z"},
  };
  for (const Case& c : cases) {
    set_tz(c.zone);
    LocalZone zone = LocalZone::current();
    SCOPED_TRACE(std::string(c.zone) + " " + format_local_date_time(c.wall));
    EXPECT_EQ(text_or_none(zone.from_local(c.wall, DstPolicy::Reject)), c.reject);
    EXPECT_EQ(text_or_none(zone.from_local(c.wall, DstPolicy::Earlier)), c.earlier);
    EXPECT_EQ(text_or_none(zone.from_local(c.wall, DstPolicy::EarlierOrGapEnd)), c.earlier_or_gap_end);
  }
  set_tz("Europe/Berlin");
  auto t = LocalZone::current().from_local(wall(2024, 10, 27, 2, 30, 0, 1ns), DstPolicy::Earlier);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(format_rfc3339(*t), "2024-10-27T00:30:00.000000001+00:00");
}

TEST_F(TimeZoneTest, LocalDaysAndMidnights) {
  set_tz("Europe/Berlin");
  LocalZone berlin = LocalZone::current();
  EXPECT_EQ(format_day(berlin.local_date(utc(2024, 4, 30, 22, 0))), "2024-05-01");
  EXPECT_EQ(format_day(berlin.local_date(utc(2024, 4, 30, 21, 59, 59, 999999999ns))), "2024-04-30");
  EXPECT_EQ(format_local_date_time(berlin.to_local(utc(2024, 1, 15, 12, 0))), "2024-01-15T13:00:00");
  // A zone two hours ahead of UTC.
  EXPECT_EQ(text_or_none(berlin.local_midnight(year(2024) / 5 / 1)), "2024-04-30T22:00:00.000Z");
  EXPECT_EQ(text_or_none(berlin.local_midnight(year(2024) / 5 / 2)), "2024-05-01T22:00:00.000Z");

  set_tz("America/New_York");
  LocalZone new_york = LocalZone::current();
  EXPECT_EQ(format_day(new_york.local_date(utc(2024, 5, 1, 2, 0))), "2024-04-30");
  // The day of the clock change back is 25 hours long.
  EXPECT_EQ(text_or_none(new_york.local_midnight(year(2024) / 11 / 3)), "2024-11-03T04:00:00.000Z");
  EXPECT_EQ(text_or_none(new_york.local_midnight(year(2024) / 11 / 4)), "2024-11-04T05:00:00.000Z");

  // Havana changes its clocks at midnight: midnight is skipped in March and occurs twice in November.
  set_tz("America/Havana");
  LocalZone havana = LocalZone::current();
  EXPECT_EQ(text_or_none(havana.local_midnight(year(2024) / 3 / 10)), "2024-03-10T05:00:00.000Z");
  EXPECT_EQ(text_or_none(havana.local_midnight(year(2024) / 11 / 3)), "2024-11-03T04:00:00.000Z");

  EXPECT_EQ(text_or_none(havana.local_midnight(year(3000) / 1 / 1)), "none");
}

TEST_F(TimeZoneTest, LocalDateOfTimestamp) {
  struct Case {
    const char* zone;
    std::string_view text;
    std::string_view expected;  // day text or "none"
  };
  const Case cases[] = {
      // RFC 3339: converted to the local zone first.
      {"America/New_York", "2024-05-01T02:00:00Z", "2024-04-30"},
      {"America/New_York", "2024-05-01 02:00:00+00:00", "2024-04-30"},
      {"America/New_York", "2024-05-01T23:30:00-04:00", "2024-05-01"},
      {"Europe/Berlin", "2024-04-30T22:00:00Z", "2024-05-01"},
      {"America/New_York", "9999-12-31T02:00:00Z", "9999-12-30"},
      // Naive date-times keep their own day.
      {"America/New_York", "2024-05-01T02:00:00", "2024-05-01"},
      {"America/New_York", "2024-05-01T23:59:59.999", "2024-05-01"},
      {"America/New_York", "2024-11-03T00:59:59", "2024-11-03"},
      {"America/New_York", "9999-12-31T23:00:00", "9999-12-31"},
      // ...unless that local time is skipped or repeated.
      {"America/New_York", "2024-03-10T02:30:00", "none"},
      {"America/New_York", "2024-11-03T01:30:00.5", "none"},
      {"Europe/Berlin", "2024-03-31T02:30:00", "none"},
      {"Europe/Berlin", "2024-10-27T02:00:00", "none"},
      {"Europe/Berlin", "2024-10-27T03:00:00", "2024-10-27"},
      // Plain days.
      {"America/New_York", "2024-05-01", "2024-05-01"},
      {"America/New_York", "2024-5-1", "2024-05-01"},
      // Nothing readable.
      {"America/New_York", "", "none"},
      {"America/New_York", "tomorrow", "none"},
      {"America/New_York", "2024-02-30", "none"},
      {"America/New_York", "2024-05-01T02:00:00Zjunk", "none"},
      {"America/New_York", "2024-05-01T02:00", "none"},
  };
  for (const Case& c : cases) {
    set_tz(c.zone);
    SCOPED_TRACE(std::string(c.zone) + " " + std::string(c.text));
    EXPECT_EQ(local_date_of_timestamp(c.text).value_or("none"), c.expected);
  }
}

TEST(Time, ElapsedMs) {
  auto now = steady_clock::now();
  EXPECT_GE(elapsed_ms(now - 1500ms), 1500u);
  EXPECT_LT(elapsed_ms(now - 1500ms), 60'000u);
  EXPECT_EQ(elapsed_ms(now + 60s), 0u);
}

}  // namespace
}  // namespace quillet::core
