#include "panel_notifications/plans.h"

#include <gtest/gtest.h>

#include "core/test_support/env_guard.h"
#include "panel_notifications/test_inbox_database.h"

namespace quillet::panel_notifications {
namespace {

using test_support::exec;
using Dates = std::vector<std::string>;

StoredPlan plan_due(std::optional<std::string> due, std::optional<PlanRecurrence> recurrence = std::nullopt) {
  StoredPlan plan;
  plan.id = "p1";
  plan.due_date = std::move(due);
  plan.recurrence = std::move(recurrence);
  return plan;
}

TEST(PlanOccurrenceDates, OneOffPlansMatchTheirLocalDateOrTheStoredDatePart) {
  quillet::test_support::EnvGuard tz("TZ", "Asia/Tokyo");  // 23:30 UTC on 1 May is 2 May there
  const StoredPlan utc_late = plan_due("2024-05-01T23:30:00Z");
  struct Case {
    const char* name;
    StoredPlan plan;
    const char* from;
    const char* to;
    Dates expected;
  };
  const Case cases[] = {
      {"local date", utc_late, "2024-05-02", "2024-05-02", {"2024-05-02"}},
      {"stored date part", utc_late, "2024-05-01", "2024-05-01", {"2024-05-01"}},
      {"neither", utc_late, "2024-05-03", "2024-05-03", {}},
      {"inclusive wide window takes the local date", utc_late, "2024-04-01", "2024-06-01", {"2024-05-02"}},
      {"bound with a leading space sorts first", utc_late, " 2024-05-02", " 2024-05-02", {}},
      {"no due date", plan_due(std::nullopt), "0000-01-01", "9999-12-31", {}},
      {"unreadable due text", plan_due("soon"), "0000-01-01", "9999-12-31", {}},
      {"plain date", plan_due("2024-05-01"), "2024-05-01", "2024-05-01", {"2024-05-01"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plan_occurrence_dates(c.plan, c.from, c.to), c.expected);
  }
}

TEST(PlanOccurrenceDates, RecurringPlansAskTheRecurrenceFromTheirBaseDate) {
  quillet::test_support::EnvGuard tz("TZ", "UTC");
  std::vector<std::string> bases;
  InboxServices services;
  services.plan_recurrence_dates = [&](std::string_view base, std::string_view from, std::string_view to,
                                       const PlanRecurrence& r) {
    bases.push_back(std::string(base));
    return Dates{std::string(base) + "|" + std::string(from) + "|" + std::string(to) + "|" + r.recurrence_type};
  };
  ScopedInboxServices installed(services);
  PlanRecurrence daily;
  daily.recurrence_type = "daily";
  EXPECT_EQ(plan_occurrence_dates(plan_due("2024-05-01T10:00:00Z", daily), "a", "b"),
            Dates{"2024-05-01|a|b|daily"});
  // Not a time, no "T": the whole text is the base; "xTy": the part before the "T".
  EXPECT_EQ(plan_occurrence_dates(plan_due("someday", daily), "a", "b"), Dates{"someday|a|b|daily"});
  EXPECT_EQ(plan_occurrence_dates(plan_due("xTy", daily), "a", "b"), Dates{"x|a|b|daily"});
  // An empty due text has no occurrence and asks nothing.
  EXPECT_EQ(plan_occurrence_dates(plan_due("", daily), "a", "b"), Dates{});
  EXPECT_EQ(bases.size(), 3u);
}

TEST(LoadMemoPlan, ReadsThePlanWithItsSelectionAlertsAndRecurrence) {
  core::Connection c = test_support::open_inbox_database();
  exec(c,
       "INSERT INTO memos(id,content,created_at) VALUES('m1','','2024-01-01T00:00:00Z');"
       "INSERT INTO memo_selections(id,memo_id,selected_text) VALUES('s1','m1','picked');"
       "INSERT INTO memo_plans VALUES('p1','m1','s1','reminder','2024-05-01T10:00:00Z','act','c','u');"
       "INSERT INTO memo_plans VALUES('p2','m1',NULL,'agent',NULL,NULL,'c2','u2');"
       "INSERT INTO memo_plan_alerts(plan_id,minutes_before) VALUES('p1',30),('p1',5);"
       "INSERT INTO memo_plan_recurrence(plan_id,recurrence_type,interval_value,custom_unit,end_date,"
       "max_occurrences) VALUES('p1','custom',2,'weeks','2025-01-01',4);");
  auto p1 = load_memo_plan(c, "p1");
  ASSERT_TRUE(p1.has_value());
  ASSERT_TRUE(p1->has_value());
  const StoredPlan& plan = **p1;
  EXPECT_EQ(plan.owner_memo_id, "m1");
  EXPECT_EQ(plan.selection_id, "s1");
  EXPECT_EQ(plan.kind, "reminder");
  EXPECT_EQ(plan.selected_text, "picked");
  EXPECT_EQ(plan.custom_action_text, "act");
  ASSERT_EQ(plan.alerts.size(), 2u);
  EXPECT_EQ(plan.alerts[0].minutes_before, 5);
  EXPECT_EQ(plan.alerts[1].minutes_before, 30);
  EXPECT_EQ(plan.recurrence, (PlanRecurrence{"custom", 2, "weeks", "2025-01-01", 4}));

  auto p2 = load_memo_plan(c, "p2");
  ASSERT_TRUE(p2.has_value() && p2->has_value());
  EXPECT_EQ((*p2)->selection_id, std::nullopt);
  EXPECT_EQ((*p2)->due_date, std::nullopt);
  EXPECT_EQ((*p2)->recurrence, std::nullopt);
  EXPECT_TRUE((*p2)->alerts.empty());

  auto missing = load_memo_plan(c, "nope");
  ASSERT_TRUE(missing.has_value());
  EXPECT_FALSE(missing->has_value());
}

}  // namespace
}  // namespace quillet::panel_notifications
