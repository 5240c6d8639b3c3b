#include "memo_search/due_window.h"

#include <gtest/gtest.h>

#include "memo_search/plan_days.h"
#include "memo_search/search_test_fixture.h"

namespace quillet::memo_search {
namespace {

using search_fixture::ZoneGuard;

core::Day day(const char* text) { return *core::parse_day(text); }

documents::MemoPlanRow plan(std::string id, std::optional<std::string> due,
                            std::optional<std::string> recurrence_type = std::nullopt, int interval = 1,
                            std::optional<std::string> end_date = std::nullopt) {
  documents::MemoPlanRow p;
  p.id = std::move(id);
  p.due_date = std::move(due);
  if (recurrence_type) {
    documents::PlanRecurrenceRow r;
    r.plan_id = p.id;
    r.recurrence_type = *recurrence_type;
    r.interval_value = interval;
    r.end_date = std::move(end_date);
    p.recurrence = r;
  }
  return p;
}

TEST(DueWindow, ResolvesHalfOpenRangesToLocalDays) {
  struct Case {
    const char* zone;
    const char* start;
    const char* end;
    std::optional<DueWindow> window;
  };
  const Case cases[] = {
      {"UTC", "2024-05-01", "2024-05-02", DueWindow{"2024-05-01", "2024-05-01"}},
      {"UTC", "2024-05-01", "2024-05-08", DueWindow{"2024-05-01", "2024-05-07"}},
      {"UTC", "2024-05-01", "2024-05-08T08:00:00Z", DueWindow{"2024-05-01", "2024-05-07"}},
      {"UTC", "2024-05-01", "2024-05-01", std::nullopt},  // equal bounds: empty
      {"UTC", "2024-05-03", "2024-05-01", std::nullopt},  // reversed
      {"UTC", "soon", "2024-05-01", std::nullopt},
      {"UTC", "2024-05-01", "2024-13-01", std::nullopt},
      // An instant just after midnight UTC is still the previous day in a zone behind UTC.
      {"America/New_York", "2024-05-01", "2024-05-08T02:00:00Z", DueWindow{"2024-05-01", "2024-05-06"}},
      {"America/New_York", "2024-05-01T03:00:00Z", "2024-05-02", DueWindow{"2024-04-30", "2024-05-01"}},
      {"Etc/GMT-2", "2024-04-30T23:00:00Z", "2024-05-02", DueWindow{"2024-05-01", "2024-05-01"}},
      // Month and year ends.
      {"UTC", "2024-02-28", "2024-03-01", DueWindow{"2024-02-28", "2024-02-29"}},
      {"UTC", "2024-12-31", "2025-01-01", DueWindow{"2024-12-31", "2024-12-31"}},
      // A local end time skipped by the clock change is no date-time there: no window.
      {"America/New_York", "2024-03-01", "2024-03-10T02:30:00", std::nullopt},
      {"America/New_York", "2024-03-01", "2024-03-10T03:30:00", DueWindow{"2024-03-01", "2024-03-09"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " [" + c.start + ", " + c.end + ")");
    ZoneGuard zone(c.zone);
    EXPECT_EQ(resolve_due_window(c.start, c.end), c.window);
  }
}

TEST(DueWindow, DayBoundsInUtcAndLocalTime) {
  EXPECT_EQ(utc_day_bounds(day("2024-05-01"), day("2024-05-01")),
            (DayBounds{"2024-05-01T00:00:00.000Z", "2024-05-02T00:00:00.000Z"}));
  EXPECT_EQ(utc_day_bounds(day("2024-02-28"), day("2024-02-29")),
            (DayBounds{"2024-02-28T00:00:00.000Z", "2024-03-01T00:00:00.000Z"}));

  struct Case {
    const char* zone;
    const char* first;
    const char* last;
    DayBounds bounds;
  };
  const Case cases[] = {
      {"Etc/GMT-2", "2024-05-01", "2024-05-01", {"2024-04-30T22:00:00.000Z", "2024-05-01T22:00:00.000Z"}},
      {"UTC", "2024-05-01", "2024-05-03", {"2024-05-01T00:00:00.000Z", "2024-05-04T00:00:00.000Z"}},
      // 23- and 25-hour days around New York's clock changes.
      {"America/New_York", "2024-03-10", "2024-03-10", {"2024-03-10T05:00:00.000Z", "2024-03-11T04:00:00.000Z"}},
      {"America/New_York", "2024-11-03", "2024-11-03", {"2024-11-03T04:00:00.000Z", "2024-11-04T05:00:00.000Z"}},
      // Havana turns 01:00 back to 00:00, so midnight occurs twice: the earlier one counts.
      {"America/Havana", "2023-11-05", "2023-11-05", {"2023-11-05T04:00:00.000Z", "2023-11-06T05:00:00.000Z"}},
      // Santiago skips from 00:00 to 01:00: the day begins at its first existing time.
      {"America/Santiago", "2024-09-08", "2024-09-08", {"2024-09-08T04:00:00.000Z", "2024-09-09T03:00:00.000Z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.first);
    ZoneGuard zone(c.zone);
    EXPECT_EQ(local_day_bounds(day(c.first), day(c.last)), c.bounds);
  }
}

TEST(DueWindow, PlanOccurrencesInsideTheWindow) {
  ZoneGuard zone("America/New_York");
  const DueWindow week{"2024-03-08", "2024-03-14"};
  const std::vector<documents::MemoPlanRow> plans = {
      plan("inside", "2024-03-09T15:00:00Z"),
      plan("before", "2024-03-07"),
      plan("undated", std::nullopt),
      plan("unreadable", "next week"),
      // A weekly plan that started long before the window occurs on its weekday inside it.
      plan("weekly", "2024-01-05", "weekly"),
      // Its recurrence ended before the window.
      plan("ended", "2024-01-05", "daily", 1, "2024-03-01"),
      // Local times skipped or repeated by a clock change still have their day.
      plan("skipped", "2024-03-10T02:30:00"),
      // 03:30 UTC on the 8th is the evening of the 7th in New York.
      plan("evening", "2024-03-08T03:30:00Z"),
  };
  const std::vector<PlanOccurrence> expected = {
      {"inside", "2024-03-09"}, {"weekly", "2024-03-08"}, {"skipped", "2024-03-10"}};
  EXPECT_EQ(plan_occurrences_in_window(plans, week), expected);
  EXPECT_TRUE(has_occurrence_in_window(plans, week));
  EXPECT_FALSE(has_occurrence_in_window({plans[1], plans[2], plans[3], plans[5], plans[7]}, week));

  const std::vector<PlanOccurrence> every_day = plan_occurrences_in_window({plan("d", "2024-03-13", "daily")}, week);
  EXPECT_EQ(every_day, (std::vector<PlanOccurrence>{{"d", "2024-03-13"}, {"d", "2024-03-14"}}));
}

TEST(DueWindow, RepeatedLocalDueTimeKeepsItsDay) {
  ZoneGuard zone("America/New_York");
  EXPECT_EQ(plan_start_day(plan("p", "2024-11-03T01:30:00")), "2024-11-03");
  EXPECT_EQ(plan_start_day(plan("p", "2024-11-03T01:30:00Z")), "2024-11-02");
  EXPECT_EQ(plan_start_day(plan("p", "2024-13-03T01:30:00")), std::nullopt);
}

}  // namespace
}  // namespace quillet::memo_search
