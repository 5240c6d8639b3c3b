#include "memos/migrations/one_to_many_plans.h"

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "memos_testing/memo_database.h"

namespace quillet::memos {
namespace {

using namespace memos_testing;  // NOLINT
using ::testing::ElementsAre;

using Db = BuiltDatabase;

TEST(OneToManyPlans, EachMemoWithPlanDataGetsOnePlanAndItsSideRows) {
  Db db(old_layout_sql(33) + R"sql(
INSERT INTO memos (id, content, created_at, last_edited_at, due_date, assign_to_ai) VALUES
  ('due', 'x', 'c1', 'e1', '2024-05-01', 0),
  ('ai', 'x', 'c2', NULL, NULL, 1),
  ('recurring', 'x', 'c3', NULL, NULL, 0),
  ('plain', 'x', 'c4', NULL, NULL, 0);
INSERT INTO memo_due_alerts (id, memo_id, minutes_before) VALUES (5, 'due', 10), (6, 'due', 60);
INSERT INTO memo_recurrence (id, memo_id, recurrence_type, interval_value, end_date) VALUES (9, 'recurring', 'weekly', 2, '2025-01-01');
INSERT INTO memo_completions (id, memo_id, instance_date, completed_at) VALUES (3, 'recurring', '2024-01-01', 'done');
INSERT INTO memo_instance_opens VALUES ('recurring', '2024-01-08', 'opened');
INSERT INTO agent_reports (id, session_id, created_at, updated_at, memo_id) VALUES
  ('r-ai', 's', 't', 't', 'ai'), ('r-plain', 's', 't', 't', 'plain'), ('r-none', 's', 't', 't', NULL);
INSERT INTO panel_notifications (id, memo_id, created_at) VALUES ('n-due', 'due', 't'), ('n-plain', 'plain', 't');
PRAGMA foreign_keys = OFF;
INSERT INTO memo_due_alerts (id, memo_id, minutes_before) VALUES (7, 'gone', 5);
)sql");
  std::string printed = printed_by([&] { QT_OK(migrate_one_to_many_plans(db.c)); });
  EXPECT_EQ(printed, "[Memos] Migrating schema v33\u2192v34: one-to-many memo plans\n");
  EXPECT_THAT(rows(db.c, "SELECT * FROM memo_plans ORDER BY id"),
              ElementsAre("plan_main_ai|ai|memo|agent|NULL|NULL|c2|c2",
                          "plan_main_due|due|memo|reminder|2024-05-01|NULL|c1|e1",
                          "plan_main_recurring|recurring|memo|reminder|NULL|NULL|c3|c3"));
  EXPECT_THAT(rows(db.c, "SELECT * FROM memo_plan_alerts ORDER BY id"),
              ElementsAre("5|plan_main_due|10", "6|plan_main_due|60"));
  EXPECT_THAT(rows(db.c, "SELECT * FROM memo_plan_recurrence"),
              ElementsAre("9|plan_main_recurring|weekly|2|NULL|2025-01-01|NULL"));
  EXPECT_THAT(rows(db.c, "SELECT * FROM memo_plan_completions"), ElementsAre("3|plan_main_recurring|2024-01-01|done"));
  EXPECT_THAT(rows(db.c, "SELECT * FROM memo_plan_instance_opens"),
              ElementsAre("plan_main_recurring|2024-01-08|opened"));
  EXPECT_THAT(rows(db.c, "SELECT id, plan_id FROM agent_reports ORDER BY id"),
              ElementsAre("r-ai|plan_main_ai", "r-none|NULL", "r-plain|NULL"));
  EXPECT_THAT(rows(db.c, "SELECT id, plan_id FROM panel_notifications ORDER BY id"),
              ElementsAre("n-due|plan_main_due", "n-plain|NULL"));
  for (const char* table : {"memo_due_alerts", "memo_recurrence", "memo_completions", "memo_instance_opens"})
    EXPECT_FALSE(has_table(db.c, table)) << table;
  EXPECT_FALSE(has_column(db.c, "memos", "due_date"));
  EXPECT_FALSE(has_column(db.c, "memos", "assign_to_ai"));
  // The references added against the temporary table name follow it to memo_plans.
  QT_OK(db.c.execute("PRAGMA foreign_keys = ON; DELETE FROM memos WHERE id = 'due';"));
  EXPECT_EQ(value(db.c, "SELECT COUNT(*) FROM memo_plan_alerts"), "0");
  EXPECT_EQ(value(db.c, "SELECT COUNT(*) FROM panel_notifications WHERE id = 'n-due'"), "0");
  EXPECT_EQ(value(db.c, "SELECT COUNT(*) FROM pragma_foreign_key_check"), "0");

  // A v34 database without remnants: nothing to do, nothing printed.
  printed = printed_by([&] { QT_OK(migrate_one_to_many_plans(db.c)); });
  EXPECT_EQ(printed, "");
}

TEST(OneToManyPlans, AFailureRollsEverythingBack) {
  // A plan table next to leftovers that only the full step handles: the statements meet an existing table.
  Db db(old_layout_sql(33) + R"sql(
CREATE TABLE memo_plan_alerts_v34 (x);
INSERT INTO memos (id, content, created_at, due_date) VALUES ('m', 'x', 't', '2024');
)sql");
  std::string error;
  (void)printed_by([&] {
    auto r = migrate_one_to_many_plans(db.c);
    if (!r) error = r.error().message();
  });
  EXPECT_EQ(error, "table memo_plan_alerts_v34 already exists");
  EXPECT_FALSE(has_table(db.c, "memo_plans_v34"));
  EXPECT_TRUE(has_column(db.c, "memos", "due_date"));
  EXPECT_TRUE(db.c.is_autocommit());
}

// A database that reached v34 with every plan table except the plan-keyed instance opens.
std::string partial_v34(const std::string& extra) {
  return old_layout_sql(34) + R"sql(
DROP TABLE memo_plan_instance_opens;
CREATE TABLE memo_instance_opens (memo_id TEXT NOT NULL, instance_date TEXT NOT NULL, last_opened_at TEXT NOT NULL,
  PRIMARY KEY (memo_id, instance_date));
INSERT INTO memos (id, content, created_at) VALUES ('m1', 'x', 't'), ('m2', 'y', 't');
INSERT INTO memo_plans VALUES ('plan_main_m1', 'm1', 'memo', 'reminder', NULL, NULL, 't', 't');
INSERT INTO memo_instance_opens VALUES ('m1', '2024-01-01', 'opened');
)sql" + extra;
}

TEST(PartialV34Repair, MovesOpenedOccurrencesToTheirPlans) {
  Db db(partial_v34(""));
  std::string printed = printed_by([&] { QT_OK(repair_partial_v34_instance_opens(db.c)); });
  EXPECT_EQ(printed, "[Memos] Repairing partial schema v34: plan instance opens\n");
  EXPECT_THAT(rows(db.c, "SELECT * FROM memo_plan_instance_opens"), ElementsAre("plan_main_m1|2024-01-01|opened"));
  EXPECT_FALSE(has_table(db.c, "memo_instance_opens"));
}

TEST(PartialV34Repair, RefusesOrphansAndChangesNothing) {
  Db db(partial_v34("INSERT INTO memo_instance_opens VALUES ('m2', '2024-01-01', 'x');"));
  EXPECT_EQ(*count_unmatched_instance_opens(db.c), 1);
  const std::string before = value(db.c, "SELECT group_concat(sql, ';') FROM sqlite_master");
  auto r = repair_partial_v34_instance_opens(db.c);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(),
            "Refusing to repair partial v34 schema: 1 instance-open rows have no matching memo plan");
  EXPECT_EQ(value(db.c, "SELECT group_concat(sql, ';') FROM sqlite_master"), before);
  EXPECT_EQ(value(db.c, "SELECT COUNT(*) FROM memo_instance_opens"), "2");
}

TEST(PartialV34Repair, DoesNothingWhereTheFullStepApplies) {
  Db db(partial_v34("CREATE TABLE memo_due_alerts (id INTEGER PRIMARY KEY, memo_id TEXT, minutes_before INTEGER);"));
  std::string printed = printed_by([&] { QT_OK(repair_partial_v34_instance_opens(db.c)); });
  EXPECT_EQ(printed, "");
  EXPECT_TRUE(has_table(db.c, "memo_instance_opens"));
  EXPECT_FALSE(has_table(db.c, "memo_plan_instance_opens"));
}

}  // namespace
}  // namespace quillet::memos
