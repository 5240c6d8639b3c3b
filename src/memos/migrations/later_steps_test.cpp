#include "memos/migrations/later_steps.h"

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "memos/migrations/checks.h"
#include "memos_testing/memo_database.h"

namespace quillet::memos {
namespace {

using namespace memos_testing;  // NOLINT
using ::testing::ElementsAre;

using Db = BuiltDatabase;

TEST(GroupAndConnectionTables, RenamesCreatesAndReconciles) {
  Db db(old_layout_sql(35) + R"sql(
INSERT INTO memos (id, content, created_at) VALUES ('m1', 'x', 't');
UPDATE groups SET content = '["memo_m1","memo_gone"]' WHERE id = 'group_root';
INSERT INTO memo_selections VALUES ('s1', 'm1', '', 't', 't'), ('s2', 'm1', '', 't', 't');
INSERT INTO memo_selection_links VALUES ('s1', 's2');
)sql");
  QT_OK(migrate_group_and_connection_tables(db.c));
  EXPECT_FALSE(has_table(db.c, "groups"));
  EXPECT_EQ(value(db.c, "SELECT content FROM memo_groups WHERE id = 'group_root'"), R"(["memo_m1"])");
  EXPECT_FALSE(has_table(db.c, "memo_selection_links"));
  EXPECT_THAT(rows(db.c, "SELECT * FROM memo_selection_connections"), ElementsAre("s1|s2"));
  EXPECT_TRUE(has_table(db.c, "memo_connections"));
  EXPECT_THAT(rows(db.c, "SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_memo_%connections%' ORDER BY name"),
              ElementsAre("idx_memo_connections_b", "idx_memo_selection_connections_b"));

  // Again on the result: only the tree is reconciled.
  QT_OK(db.c.execute("UPDATE memo_groups SET content = '[\"memo_m1\",\"memo_m1\"]'"));
  QT_OK(migrate_group_and_connection_tables(db.c));
  EXPECT_EQ(value(db.c, "SELECT content FROM memo_groups WHERE id = 'group_root'"), R"(["memo_m1"])");
}

TEST(GroupAndConnectionTables, FailureRollsBackTheRenames) {
  Db db(old_layout_sql(35) + "UPDATE groups SET content = '{}' WHERE id = 'group_root';");
  auto r = migrate_group_and_connection_tables(db.c);
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(has_table(db.c, "groups"));
  EXPECT_TRUE(has_table(db.c, "memo_selection_links"));
  EXPECT_FALSE(has_table(db.c, "memo_connections"));
}

TEST(CustomActionColumns, EndStateDoesNotDependOnRepeats) {
  Db db(old_layout_sql(36) + "INSERT INTO memos (id, content, created_at) VALUES ('m1', 'x', 't');");
  QT_OK(add_memo_custom_action_columns(db.c));
  QT_OK(migrate_plan_custom_action_text(db.c));
  EXPECT_TRUE(has_column(db.c, "memos", "custom_action_text"));
  EXPECT_FALSE(has_column(db.c, "memos", "use_custom_action_text"));
  EXPECT_TRUE(has_column(db.c, "memo_plans", "custom_action_text"));

  QT_OK(add_memo_custom_action_columns(db.c));  // brings the flag back with 0 everywhere
  EXPECT_EQ(value(db.c, "SELECT use_custom_action_text FROM memos"), "0");
  QT_OK(migrate_plan_custom_action_text(db.c));
  EXPECT_FALSE(has_column(db.c, "memos", "use_custom_action_text"));
}

TEST(RecurrenceEndDates, DateTimesKeepTheirDatePart) {
  struct Case {
    const char* stored;
    const char* expected;
  };
  const Case cases[] = {
      {"2024-05-01T00:00:00Z", "2024-05-01"},
      {"  2024-05-01 10:00  ", "2024-05-01"},
      {" 2024-05-01 ", " 2024-05-01 "},
      {"2024-05-01", "2024-05-01"},
      {"01/05/2024 10:00", "01/05/2024 10:00"},
      {"2024/05-01T10:00", "2024/05-01T10:00"},
  };
  Db db(old_layout_sql(38) + "INSERT INTO memos (id, content, created_at) VALUES ('m1', 'x', 't');");
  int i = 0;
  for (const auto& c : cases) {
    auto st = db.c.prepare(
        "INSERT INTO memo_plans (id, owner_memo_id, kind, created_at, updated_at) VALUES (?1, 'm1', 'reminder', 't', "
        "'t'); ");
    QT_OK(st->bind_all(std::to_string(i)));
    QT_OK(st->step());
    auto rec = db.c.prepare("INSERT INTO memo_plan_recurrence (plan_id, recurrence_type, end_date) VALUES (?1, 'daily', ?2)");
    QT_OK(rec->bind_all(std::to_string(i), c.stored));
    QT_OK(rec->step());
    ++i;
  }
  QT_OK(db.c.execute("INSERT INTO memo_plans (id, owner_memo_id, kind, created_at, updated_at) VALUES "
                     "('none', 'm1', 'reminder', 't', 't'); INSERT INTO memo_plan_recurrence (plan_id, "
                     "recurrence_type) VALUES ('none', 'daily');"));
  QT_OK(normalize_recurrence_end_dates(db.c));
  i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(value(db.c, "SELECT end_date FROM memo_plan_recurrence WHERE plan_id = '" + std::to_string(i++) + "'"),
              c.expected);
  }
  EXPECT_EQ(value(db.c, "SELECT end_date FROM memo_plan_recurrence WHERE plan_id = 'none'"), "NULL");
}

TEST(LaterSteps, MissingTablesAreNoError) {
  Db db("CREATE TABLE other (x);");
  QT_OK(add_memo_custom_action_columns(db.c));
  QT_OK(migrate_plan_custom_action_text(db.c));
  QT_OK(normalize_recurrence_end_dates(db.c));
  EXPECT_THAT(rows(db.c, "SELECT name FROM sqlite_master"), ElementsAre("other"));
}

TEST(UserTables, OnlyTheVersionTableAndSqliteOwnDoNotCount) {
  struct Case {
    const char* name;
    std::string sql;
    bool expected;
  };
  const Case cases[] = {
      {"empty file", "", false},
      {"only the version table", "CREATE TABLE schema_version (version INTEGER PRIMARY KEY);", false},
      {"SQLite's own table", "CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT); DROP TABLE t;", false},
      {"a user table", "CREATE TABLE schema_version (version INTEGER); CREATE TABLE misc (x);", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Db db(c.sql);
    auto found = has_user_tables(db.c);
    QT_OK(found);
    EXPECT_EQ(*found, c.expected);
  }
}

}  // namespace
}  // namespace quillet::memos
