#include "memos/migrations/persistent_selections.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "memos_testing/memo_database.h"

namespace quillet::memos {
namespace {

using namespace memos_testing;  // NOLINT
using ::testing::ElementsAre;
using ::testing::MatchesRegex;
using Strings = std::vector<std::string>;

using Db = BuiltDatabase;

std::string schema_text(Connection& c) {
  return value(c, "SELECT group_concat(type || ':' || name || ':' || COALESCE(sql, ''), ';') FROM "
                  "(SELECT * FROM sqlite_master ORDER BY name)");
}

TEST(StripLegacyAnnotationAttributes, RemovesOnlyPlanAndLinkAttributes) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"plan beside a comment", "A [x]{#s1 .memo-annotation data-plan=\"p1\" data-comment=\"c\"} B",
       "A [x]{#s1 .memo-annotation data-comment=\"c\"} B"},
      {"all three", "[x]{#s1 .memo-annotation data-linked-memo=\"m\" data-plan=\"p\" data-linked-annotation=\"z\"}",
       "[x]{#s1 .memo-annotation}"},
      {"a brace in a kept value",
       "[x]{#s1 .memo-annotation data-linked-memo=\"m\" data-comment=\"a}b\" data-linked-annotation=\"z\"}",
       "[x]{#s1 .memo-annotation data-comment=\"a}b\"}"},
      {"an escaped quote in a removed value", "[x]{#s1 .memo-annotation data-plan=\"a\\\"b\" data-comments=\"[]\"}",
       "[x]{#s1 .memo-annotation data-comments=\"[]\"}"},
      {"a value without its closing quote runs to the end of the block",
       "[x]{#s1 .memo-annotation x\\\"y data-plan=\"p} tail", "[x]{#s1 .memo-annotation x\\\"y} tail"},
      {"repeated attribute", "[x]{#s1 .memo-annotation data-plan=\"p\" data-plan=\"q\"}", "[x]{#s1 .memo-annotation}"},
      {"blanks at the ends are trimmed", "[x]{#s1  .memo-annotation data-plan=\"p\" }", "[x]{#s1  .memo-annotation}"},
      {"a block without the class stays", "[x]{#s1 data-plan=\"p\" } [y]{#s2 .memo-annotation data-plan=\"q\"}",
       "[x]{#s1 data-plan=\"p\" } [y]{#s2 .memo-annotation}"},
      {"a quote right after the hash opens a string", "[x]{#\"}\" .memo-annotation data-plan=\"p\"}",
       "[x]{#\"}\" .memo-annotation}"},
      {"an unclosed block leaves the rest", "[x]{#s1 .memo-annotation data-plan=\"p\"} ]{#s2 .memo-annotation data-plan=\"q\"",
       "[x]{#s1 .memo-annotation} ]{#s2 .memo-annotation data-plan=\"q\""},
      {"no attributes", "text [x]{#s1 .memo-annotation} \xC3\xA9", "text [x]{#s1 .memo-annotation} \xC3\xA9"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(strip_legacy_annotation_attributes(c.text), c.expected);
  }
}

TEST(PersistentSelections, DecidesFromThePlanTable) {
  struct Case {
    const char* name;
    std::string sql;
    const char* error;  // nullptr: success without change
  };
  const Case cases[] = {
      {"already at v35", old_layout_sql(35), nullptr},
      {"already at v39", old_layout_sql(39), nullptr},
      {"plan table without target or selection",
       old_layout_sql(39) + "DROP INDEX idx_memo_plans_selection; ALTER TABLE memo_plans DROP COLUMN selection_id;",
       "cannot migrate memo selections: memo_plans is not canonical v34"},
      {"target without sub_memo_markdown", old_layout_sql(34) + "ALTER TABLE memo_plans DROP COLUMN sub_memo_markdown;",
       "cannot migrate memo selections: memo_plans is not canonical v34"},
      {"no plan table", "CREATE TABLE memos (id TEXT PRIMARY KEY);",
       "cannot migrate memo selections: memo_plans is not canonical v34"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Db db(c.sql);
    const std::string before = schema_text(db.c);
    std::string printed = printed_by([&] {
      auto r = migrate_persistent_selections(db.c);
      if (c.error == nullptr) {
        QT_OK(r);
      } else {
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().message(), c.error);
      }
    });
    EXPECT_EQ(printed, "");
    EXPECT_EQ(schema_text(db.c), before);
  }
}

constexpr const char* kMemos = R"sql(
INSERT INTO memos (id, content, title, created_at, processed_text) VALUES
  ('m1', 'Intro [first]{#s1 .memo-annotation data-plan="p1" data-comment="note"} and [second]{#s2 .memo-annotation data-linked-memo="m2" data-linked-annotation="t1"}.',
   'One', 't', '[**first** again]{#s1 .memo-annotation data-plan="p1"}'),
  ('m2', '[target]{#t1 .memo-annotation data-linked-memo="m1" data-linked-annotation="s2"}

[part one]{#t2 .memo-annotation data-plan="p2"}

[part *two*]{#t2 .memo-annotation}', 'Two', 't', ''),
  ('m3', 'no anchors', 'Three', 't', '');
INSERT INTO memo_plans VALUES
  ('p1', 'm1', 'selection', 'reminder', '2024-05-01', '[first]', '2024-01-01T00:00:00Z', '2024-01-02T00:00:00Z'),
  ('p2', 'm1', 'memo', 'agent', NULL, NULL, '2024-01-03T00:00:00Z', '2024-01-04T00:00:00Z');
INSERT INTO memo_plan_alerts (plan_id, minutes_before) VALUES ('p1', 15);
INSERT INTO memo_plan_completions (plan_id, instance_date, completed_at) VALUES ('p2', '2024-05-01', 't');
INSERT INTO panel_notifications (id, memo_id, created_at, plan_id) VALUES ('n1', 'm1', 't', 'p1');
)sql";

TEST(PersistentSelections, MovesAnchorsIntoRowsAndBindsPlans) {
  Db db(old_layout_sql(34) + kMemos);
  std::string printed = printed_by([&] { QT_OK(migrate_persistent_selections(db.c)); });
  EXPECT_EQ(printed, "[Memos] Migrating schema v34\u2192v35: persistent memo selections\n");

  // A selection keeps the text of the first layer it is found in; blocks of one selection are joined.
  EXPECT_THAT(rows(db.c, "SELECT id, memo_id, selected_text FROM memo_selections ORDER BY id"),
              ElementsAre("s1|m1|first", "s2|m1|second", "t1|m2|target", "t2|m2|part one\npart two"));
  const std::string stamp = value(db.c, "SELECT created_at FROM memo_selections WHERE id = 's1'");
  EXPECT_THAT(stamp, MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z"));
  EXPECT_EQ(value(db.c, "SELECT COUNT(*) FROM memo_selections WHERE created_at = '" + stamp + "' AND updated_at = '" +
                            stamp + "'"),
            "4");
  // The link given in both directions is stored once, smaller id first.
  EXPECT_THAT(rows(db.c, "SELECT * FROM memo_selection_links"), ElementsAre("s2|t1"));
  // A 'memo' plan stays without a selection even though an anchor names it.
  EXPECT_THAT(rows(db.c, "SELECT * FROM memo_plans ORDER BY id"),
              ElementsAre("p1|m1|s1|reminder|2024-05-01|2024-01-01T00:00:00Z|2024-01-02T00:00:00Z",
                          "p2|m1|NULL|agent|NULL|2024-01-03T00:00:00Z|2024-01-04T00:00:00Z"));
  EXPECT_THAT(columns(db.c, "memo_plans"),
              ElementsAre("id", "owner_memo_id", "selection_id", "kind", "due_date", "created_at", "updated_at"));
  EXPECT_THAT(rows(db.c, "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'memo_plans' AND sql IS "
                         "NOT NULL ORDER BY name"),
              ElementsAre("idx_memo_plans_due", "idx_memo_plans_owner", "idx_memo_plans_owner_selection",
                          "idx_memo_plans_selection"));
  EXPECT_FALSE(has_table(db.c, "memo_plans_v35"));

  // Legacy attributes are gone from every layer; comments and other text stay byte for byte.
  EXPECT_THAT(rows(db.c, "SELECT id, content, source_text, processed_text FROM memos ORDER BY id"),
              ElementsAre("m1|Intro [first]{#s1 .memo-annotation data-comment=\"note\"} and [second]{#s2 "
                          ".memo-annotation}.||[**first** again]{#s1 .memo-annotation}",
                          "m2|[target]{#t1 .memo-annotation}\n\n[part one]{#t2 .memo-annotation}\n\n[part *two*]{#t2 "
                          ".memo-annotation}||",
                          "m3|no anchors||"));

  // The side tables kept their rows and now refer to the new plan table; foreign keys are on again.
  EXPECT_EQ(value(db.c, "PRAGMA foreign_keys"), "1");
  EXPECT_EQ(value(db.c, "SELECT p.selection_id || ':' || a.minutes_before FROM memo_plan_alerts a JOIN memo_plans p "
                        "ON p.id = a.plan_id"),
            "s1:15");
  EXPECT_EQ(value(db.c, "SELECT COUNT(*) FROM pragma_foreign_key_check"), "0");
  QT_OK(db.c.execute("DELETE FROM memos WHERE id = 'm1'"));
  EXPECT_EQ(value(db.c, "SELECT COUNT(*) FROM memo_plan_alerts"), "0");
  EXPECT_EQ(value(db.c, "SELECT COUNT(*) FROM memo_selection_links"), "0");

  // A second run finds the step done.
  const std::string after = schema_text(db.c);
  EXPECT_EQ(printed_by([&] { QT_OK(migrate_persistent_selections(db.c)); }), "");
  EXPECT_EQ(schema_text(db.c), after);
}

TEST(PersistentSelections, NullLayersAreStoredBackEmpty) {
  Db db(R"sql(
CREATE TABLE memos (id TEXT PRIMARY KEY, content TEXT, source_text TEXT, processed_text TEXT);
CREATE TABLE memo_plans (id TEXT PRIMARY KEY, owner_memo_id TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE,
  target TEXT NOT NULL, kind TEXT NOT NULL, due_date TEXT, sub_memo_markdown TEXT, created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL);
INSERT INTO memos VALUES ('m1', NULL, '[x]{#s1 .memo-annotation data-plan="p"}', NULL);
)sql");
  printed_by([&] { QT_OK(migrate_persistent_selections(db.c)); });
  EXPECT_THAT(rows(db.c, "SELECT content, source_text, processed_text FROM memos"),
              ElementsAre("|[x]{#s1 .memo-annotation}|"));
  EXPECT_THAT(rows(db.c, "SELECT id, memo_id, selected_text FROM memo_selections"), ElementsAre("s1|m1|x"));
}

TEST(PersistentSelections, AnyFailureRollsEverythingBack) {
  struct Case {
    const char* name;
    std::string sql;
    const char* message;
  };
  const std::string plan_table_without_check =
      "DROP TABLE memo_plan_alerts; DROP TABLE memo_plan_recurrence; DROP TABLE memo_plan_completions; "
      "DROP TABLE memo_plan_instance_opens; DROP TABLE memo_plans; "
      "CREATE TABLE memo_plans (id TEXT PRIMARY KEY, owner_memo_id TEXT NOT NULL, target TEXT NOT NULL, "
      "kind TEXT NOT NULL, due_date TEXT, sub_memo_markdown TEXT, created_at TEXT NOT NULL, updated_at TEXT NOT NULL);";
  const Case cases[] = {
      {"one selection id in two memos",
       "INSERT INTO memos (id, content, created_at) VALUES ('a', '[x]{#s1 .memo-annotation}', 't'), "
       "('b', 'y', 't');"
       "UPDATE memos SET processed_text = '[z]{#s1 .memo-annotation}' WHERE id = 'b';",
       "selection id s1 belongs to multiple memos"},
      {"one plan on two selections",
       "INSERT INTO memos (id, content, created_at) VALUES ('a', '[x]{#s1 .memo-annotation data-plan=\"p1\"} "
       "[y]{#s2 .memo-annotation data-plan=\"p1\"}', 't');",
       "plan p1 is attached to multiple selections"},
      {"a selection plan without its anchor",
       "INSERT INTO memos (id, content, created_at) VALUES ('a', '[x]{#s1 .memo-annotation data-plan=\"p1\"}', 't');"
       "INSERT INTO memo_plans VALUES ('p9', 'a', 'selection', 'reminder', NULL, 'x', 't', 't');",
       "selection plan p9 has no matching inline selection anchor"},
      {"an unknown plan target",
       plan_table_without_check + "INSERT INTO memos (id, content, created_at) VALUES ('a', 'x', 't');"
                                  "INSERT INTO memo_plans VALUES ('p1', 'a', 'elsewhere', 'agent', NULL, NULL, 't', 't');",
       "unknown memo plan target elsewhere"},
      {"a link into the wrong memo",
       "INSERT INTO memos (id, content, created_at) VALUES "
       "('a', '[x]{#s1 .memo-annotation data-linked-memo=\"c\" data-linked-annotation=\"t1\"}', 't'),"
       "('b', '[y]{#t1 .memo-annotation}', 't'), ('c', 'z', 't');",
       "linked selection t1 is missing from expected memo c"},
      {"a link to a selection that does not exist",
       "INSERT INTO memos (id, content, created_at) VALUES "
       "('a', '[x]{#s1 .memo-annotation data-linked-memo=\"a\" data-linked-annotation=\"gone\"}', 't');",
       "linked selection gone is missing from expected memo a"},
      {"blocks of one selection disagree",
       "INSERT INTO memos (id, content, created_at) VALUES ('a', '[x]{#s1 .memo-annotation data-plan=\"p1\"}\n\n"
       "[y]{#s1 .memo-annotation data-plan=\"p2\"}', 't');",
       "selection s1 has conflicting legacy plan attributes"},
      {"two plans end up on one selection",
       "INSERT INTO memos (id, content, created_at, processed_text) VALUES ('a', "
       "'[x]{#s1 .memo-annotation data-plan=\"p1\"}', 't', '[x]{#s1 .memo-annotation data-plan=\"p2\"}');"
       "INSERT INTO memo_plans VALUES ('p1', 'a', 'selection', 'reminder', NULL, 'x', 't', 't'),"
       "('p2', 'a', 'selection', 'reminder', NULL, 'x', 't', 't');",
       "UNIQUE constraint failed: memo_plans_v35.selection_id"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Db db(old_layout_sql(34) + c.sql);
    const std::string schema = schema_text(db.c);
    const Strings texts = rows(db.c, "SELECT * FROM memos ORDER BY id");
    const Strings plans = rows(db.c, "SELECT * FROM memo_plans ORDER BY id");
    std::string printed = printed_by([&] {
      auto r = migrate_persistent_selections(db.c);
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error().message(), c.message);
    });
    EXPECT_EQ(printed, "[Memos] Migrating schema v34\u2192v35: persistent memo selections\n");
    EXPECT_TRUE(db.c.is_autocommit());
    EXPECT_EQ(value(db.c, "PRAGMA foreign_keys"), "1");
    EXPECT_EQ(schema_text(db.c), schema);
    EXPECT_EQ(rows(db.c, "SELECT * FROM memos ORDER BY id"), texts);
    EXPECT_EQ(rows(db.c, "SELECT * FROM memo_plans ORDER BY id"), plans);
  }
}

TEST(PersistentSelections, BrokenForeignKeysAreReportedAfterTheCommit) {
  Db db(old_layout_sql(34) +
        "PRAGMA foreign_keys = OFF;"
        "INSERT INTO memos (id, content, created_at) VALUES ('a', '[x]{#s1 .memo-annotation}', 't');"
        "INSERT INTO memo_plan_alerts (plan_id, minutes_before) VALUES ('no-such-plan', 5);"
        "INSERT INTO memo_plan_completions (plan_id, instance_date, completed_at) VALUES ('no-such-plan', 'd', 't');");
  core::Result<void> r;
  printed_by([&] { r = migrate_persistent_selections(db.c); });
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), "memo selection migration left 2 broken foreign keys");
  // The move stays committed, so the next run goes on.
  EXPECT_EQ(value(db.c, "PRAGMA foreign_keys"), "1");
  EXPECT_THAT(rows(db.c, "SELECT id, memo_id FROM memo_selections"), ElementsAre("s1|a"));
  EXPECT_FALSE(has_column(db.c, "memo_plans", "target"));
  EXPECT_EQ(printed_by([&] { QT_OK(migrate_persistent_selections(db.c)); }), "");
}

TEST(PersistentSelections, HelperQueries) {
  Db db(old_layout_sql(35) + "INSERT INTO memos (id, content, created_at) VALUES ('m', '', 't');"
                             "INSERT INTO memo_selections VALUES ('s', 'm', '', 't', 't');");
  auto found = find_selection_memo(db.c, "s");
  QT_OK(found);
  EXPECT_EQ(*found, std::optional<std::string>("m"));
  auto missing = find_selection_memo(db.c, "x");
  QT_OK(missing);
  EXPECT_EQ(*missing, std::nullopt);
  auto count = count_foreign_key_violations(db.c);
  QT_OK(count);
  EXPECT_EQ(*count, 0);
}

}  // namespace
}  // namespace quillet::memos
