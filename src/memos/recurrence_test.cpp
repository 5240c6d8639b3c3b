#include "memos/recurrence.h"

#include <cstdlib>
#include <limits>

#include <gtest/gtest.h>

#include "core/test_support/env_guard.h"

namespace quillet::memos {
namespace {

constexpr std::uint64_t kAll = std::numeric_limits<std::uint64_t>::max();

using quillet::test_support::ZoneGuard;

Recurrence every(std::string type, int interval, std::optional<std::string> unit = std::nullopt) {
  Recurrence r;
  r.recurrence_type = std::move(type);
  r.interval_value = interval;
  r.custom_unit = std::move(unit);
  return r;
}

std::vector<std::string> dates(std::initializer_list<const char*> list) { return {list.begin(), list.end()}; }

TEST(Recurrence, LocalDueDateAcrossZonesAndClockChanges) {
  struct Case {
    const char* zone;
    const char* due;
    std::optional<std::string> date;
  };
  const Case cases[] = {
      {"Europe/Berlin", "2024-05-01", "2024-05-01"},
      {"Etc/GMT-2", "2024-05-01T23:30:00-07:00", "2024-05-02"},  // a device at UTC+02:00
      {"Europe/Berlin", "2024-05-01T10:00:00.250", "2024-05-01"},
      {"Europe/Berlin", "2024-03-31T02:30:00", std::nullopt},  // skipped when clocks go forward
      {"Europe/Berlin", "2024-10-27T02:30:00", std::nullopt},  // occurs twice when clocks go back
      {"America/New_York", "2024-03-10T02:30:00", std::nullopt},
      {"America/New_York", "2024-11-03T01:30:00", std::nullopt},
      {"America/New_York", "2024-11-03T03:30:00", "2024-11-03"},
      {"America/New_York", "2024-11-03T03:30:00Z", "2024-11-02"},
      {"Europe/Berlin", "tomorrow", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.due);
    ZoneGuard zone(c.zone);
    EXPECT_EQ(local_due_date(c.due), c.date);
  }
}

TEST(Recurrence, Validity) {
  EXPECT_TRUE(recurrence_is_valid("daily", 1, std::nullopt));
  EXPECT_TRUE(recurrence_is_valid("yearly", 3, std::string("hours")));  // the unit only matters for custom
  EXPECT_TRUE(recurrence_is_valid("custom", 2, std::string("weeks")));
  EXPECT_FALSE(recurrence_is_valid("custom", 2, std::string("hours")));
  EXPECT_FALSE(recurrence_is_valid("custom", 2, std::nullopt));
  EXPECT_FALSE(recurrence_is_valid("daily", 0, std::nullopt));
  EXPECT_FALSE(recurrence_is_valid("weekly", -1, std::nullopt));
  EXPECT_FALSE(recurrence_is_valid("hourly", 1, std::nullopt));
}

TEST(Recurrence, Occurrences) {
  struct Case {
    const char* name;
    const char* due;
    const char* start;
    const char* end;
    std::optional<std::string> after;
    Recurrence recurrence;
    std::uint64_t limit;
    std::vector<std::string> expected;
  };
  Recurrence three = every("weekly", 1);
  three.max_occurrences = 3;
  Recurrence none = every("daily", 1);
  none.max_occurrences = -2;
  Recurrence ends_early = every("daily", 1);
  ends_early.end_date = "2024-01-01";
  Recurrence bad_end = every("daily", 1);
  bad_end.end_date = "2024-13-40";
  const Case cases[] = {
      {"monthly clamps and carries on", "2024-01-31", "2024-01-01", "2024-04-30", {}, every("monthly", 1), kAll,
       dates({"2024-01-31", "2024-02-29", "2024-03-29", "2024-04-29"})},
      {"yearly from a leap day", "2024-02-29", "2024-01-01", "2028-12-31", {}, every("yearly", 1), kAll,
       dates({"2024-02-29", "2025-02-28", "2026-02-28", "2027-02-28", "2028-02-28"})},
      {"every other week in a window", "2024-01-01", "2024-01-10", "2024-02-10", {}, every("weekly", 2), kAll,
       dates({"2024-01-15", "2024-01-29"})},
      {"custom months", "2024-01-31", "2024-01-01", "2024-05-31", {}, every("custom", 2, "months"), kAll,
       dates({"2024-01-31", "2024-03-31", "2024-05-31"})},
      {"occurrences before the window count", "2024-01-01", "2024-01-15", "2024-03-01", {}, three, kAll,
       dates({"2024-01-15"})},
      {"no occurrences allowed", "2024-01-01", "2024-01-01", "2024-03-01", {}, none, kAll, {}},
      {"end date before the window", "2024-01-01", "2024-01-10", "2024-01-20", {}, ends_early, kAll, {}},
      {"unparsable end date is disregarded", "2024-01-01", "2024-01-01", "2024-01-03", {}, bad_end, kAll,
       dates({"2024-01-01", "2024-01-02", "2024-01-03"})},
      {"after bound excludes itself", "2024-01-01", "2024-01-01", "2024-01-04", std::string("2024-01-02"),
       every("daily", 1), kAll, dates({"2024-01-03", "2024-01-04"})},
      {"limit", "2024-01-01", "2024-01-01", "2024-12-31", {}, every("daily", 1), 2, dates({"2024-01-01", "2024-01-02"})},
      {"limit zero", "2024-01-01", "2024-01-01", "2024-12-31", {}, every("daily", 1), 0, {}},
      {"due after the window", "2025-01-01", "2024-01-01", "2024-12-31", {}, every("daily", 1), kAll, {}},
      {"unusable recurrence", "2024-01-01", "2024-01-01", "2024-12-31", {}, every("custom", 1, "hours"), kAll, {}},
      {"unparsable window", "2024-01-01", "x", "2024-12-31", {}, every("daily", 1), kAll, {}},
      {"stops at the end of the calendar", "9999-12-30", "9999-01-01", "9999-12-31", {}, every("daily", 1), kAll,
       dates({"9999-12-30", "9999-12-31"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plan_occurrences(c.due, c.start, c.end, c.after, c.recurrence, c.limit), c.expected);
  }
  EXPECT_EQ(next_occurrence_date("9999-12-31", every("daily", 1)), std::nullopt);
  EXPECT_EQ(next_occurrence_date("2024-01-31", every("custom", 1, "months")), "2024-02-29");
  EXPECT_EQ(next_occurrence_date("2024-01-31", every("daily", std::numeric_limits<std::int32_t>::max())), std::nullopt);
}

}  // namespace
}  // namespace quillet::memos
