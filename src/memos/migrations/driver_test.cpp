#include "memos/migrations/driver.h"

#include <map>
#include <string>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "memos/migrations/later_steps.h"
#include "memos_testing/memo_database.h"

namespace quillet::memos {
namespace {

using namespace memos_testing;  // NOLINT
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// A memo with plan data in the form its version stores it, so that the data can be followed through the arms.
std::string sample_rows(int v) {
  std::string sql =
      "INSERT INTO memos (id, content, title, created_at) VALUES ('m1', 'hello', 'Hello', '2024-01-01T00:00:00Z');";
  if (v < 34) {
    sql += "UPDATE memos SET due_date = '2024-05-01T09:00:00Z' WHERE id = 'm1';"
           "INSERT INTO memo_due_alerts (memo_id, minutes_before) VALUES ('m1', 15);";
  } else if (v == 34) {
    sql += "INSERT INTO memo_plans VALUES ('p1', 'm1', 'memo', 'reminder', '2024-05-01', NULL, 't', 't');";
  } else {
    sql += "INSERT INTO memo_plans (id, owner_memo_id, kind, due_date, created_at, updated_at) "
           "VALUES ('p1', 'm1', 'reminder', '2024-05-01', 't', 't');";
  }
  return sql;
}

// A fast record in the form its version stores it: marked in its configuration, from version 27 on also by its
// flag. At version 26 it is missing from the full-text index, as the older v25->v26 step left it.
std::string fast_record_rows(int v) {
  std::string sql = fmt::format(
      "INSERT INTO memos (id, content, title, created_at, processed_text, config_json{}) VALUES "
      "('fast', 'quick draft', 'Quick', '2024-01-02T00:00:00Z', 'processed', '{{\"isFastRecord\":true}}'{});",
      v >= 27 ? ", is_fast_record" : "", v >= 27 ? ", 1" : "");
  if (v == 26) sql += "DELETE FROM memos_fts WHERE rowid = (SELECT rowid FROM memos WHERE id = 'fast');";
  return sql;
}

// The line of each early step, by the version it leaves.
const std::map<int, std::string> kEarlyStepLines = {
    {14, "[Memos] Migrating schema v14\u2192v15: slim agent_reports.context_json"},
    {15, "[Memos] Migrating schema v15\u2192v16: memo embeddings + vec_memos"},
    {16, "[Memos] Migrating schema v16\u2192v17: multi-chunk vec_memo_chunks"},
    {17, "[Memos] Migrating schema v17\u2192v18: vec_memo_chunks dim 1024"},
    {18, "[Memos] Migrating schema v18\u2192v19: memo_files table"},
    {19, "[Memos] Migrating schema v19\u2192v20: memo_links table + memos.external_memo"},
    {20, "[Memos] Migrating schema \u2192v21: clear mirrored processed_text (no real LLM split)"},
    {21, "[Memos] Migrating schema \u2192v22: memos.last_text_layer"},
    {22, "[Memos] Migrating schema \u2192v23: sync memos.content to active text layer"},
    {23, "[Memos] Migrating schema \u2192v24: vec_memo_chunks dim 1024 (0.6B model)"},
    {24, "[Memos] Migrating schema v24\u2192v25: document last_opened_at"},
    {25, "[Memos] Migrating schema v25\u2192v26: fold saved memo layers"},
    {26, "[Memos] Migrating schema v26\u2192v27: is_fast_record column"},
    {27, "[Memos] Migrating schema v27\u2192v28: cleanup (dead tables, history_row_id collapse)"},
    {28, "[Memos] Migrating schema v28\u2192v29: memos.last_edited_at"},
    {29, "[Memos] Migrating schema v29\u2192v30: memo_vec_chunk.text"},
};

// Every arm that migrates, from a database of that version's own layout with a fast record: the database ends
// at version 39 with a current schema (a second start accepts it as it is), the memo and its plan survive, the
// early steps run from the one that leaves the stored version, and the full-text index holds every memo, the
// fast record included, so that later edits keep it sound.
TEST(MigrationDriver, EveryVersionFrom14To39ReachesTheCurrentLegacyLayout) {
  for (int v = 14; v <= 39; ++v) {
    SCOPED_TRACE(fmt::format("stored version {}", v));
    TempDir dir;
    build_database(dir.db(), old_layout_sql(v) + sample_rows(v) + fast_record_rows(v));
    Connection c = open_app_connection(dir.db());

    std::string printed = printed_by([&] { QT_OK(bootstrap_schema(c, test_services())); });
    EXPECT_EQ(stored_version(c), "39");
    expect_search_index_in_step(c);
    EXPECT_EQ(value(c, "SELECT is_fast_record FROM memos WHERE id = 'fast'"), "1");
    EXPECT_EQ(rows(c, "SELECT m.id FROM memos_fts JOIN memos m ON m.rowid = memos_fts.rowid "
                      "WHERE memos_fts MATCH 'quick'"),
              std::vector<std::string>{"fast"});
    for (const auto& [source, line] : kEarlyStepLines) {
      if (v <= 29 && source >= v)
        EXPECT_THAT(printed, HasSubstr(line + "\n"));
      else
        EXPECT_THAT(printed, Not(HasSubstr(line)));
    }
    EXPECT_EQ(value(c, "SELECT content FROM memos WHERE id = 'm1'"), "hello");
    EXPECT_EQ(value(c, "SELECT COUNT(*) FROM memo_plans WHERE owner_memo_id = 'm1'"), "1");
    if (v < 34) {
      EXPECT_EQ(value(c, "SELECT minutes_before FROM memo_plan_alerts WHERE plan_id = 'plan_main_m1'"), "15");
    }
    EXPECT_FALSE(has_column(c, "memos", "use_custom_action_text"));
    EXPECT_TRUE(has_column(c, "memo_plans", "custom_action_text"));
    EXPECT_TRUE(has_table(c, "agent_reports"));
    EXPECT_TRUE(has_table(c, "analysis_computations"));

    std::string again = printed_by([&] { QT_OK(bootstrap_schema(c, test_services())); });
    EXPECT_EQ(again, "");
    EXPECT_EQ(stored_version(c), "39");

    QT_OK(c.execute("UPDATE memos SET content = 'edited draft' WHERE id = 'fast'"));
    QT_OK(c.execute("DELETE FROM memos WHERE id = 'fast'"));
    expect_search_index_in_step(c);
    if (HasFailure()) return;
  }
}

// Every path that passes through version 35 moves the selections anchored in memo text into rows: the link
// between two memos' selections becomes a connection, a selection plan is bound, and the texts lose their
// legacy attributes.
TEST(MigrationDriver, PathsThroughVersion35MoveSelectionsOutOfText) {
  for (int v = 14; v <= 34; ++v) {
    SCOPED_TRACE(fmt::format("stored version {}", v));
    TempDir dir;
    std::string sql = old_layout_sql(v) + R"sql(
INSERT INTO memos (id, content, title, created_at) VALUES
  ('m1', 'See [this]{#s1 .memo-annotation data-linked-memo="m2" data-linked-annotation="t1" data-comment="why"}', 'A', 't'),
  ('m2', '[that]{#t1 .memo-annotation data-plan="p1"}', 'B', 't');
)sql";
    if (v == 34) sql += "INSERT INTO memo_plans VALUES ('p1', 'm2', 'selection', 'agent', NULL, '[that]', 't', 't');";
    build_database(dir.db(), sql);
    Connection c = open_app_connection(dir.db());

    std::string printed = printed_by([&] { QT_OK(bootstrap_schema(c, test_services())); });
    EXPECT_THAT(printed, HasSubstr("[Memos] Migrating schema v34\u2192v35: persistent memo selections\n"));
    EXPECT_EQ(stored_version(c), "39");
    EXPECT_EQ(rows(c, "SELECT id, memo_id, selected_text FROM memo_selections ORDER BY id"),
              (std::vector<std::string>{"s1|m1|this", "t1|m2|that"}));
    EXPECT_EQ(rows(c, "SELECT * FROM memo_selection_connections"), std::vector<std::string>{"s1|t1"});
    EXPECT_EQ(rows(c, "SELECT content FROM memos ORDER BY id"),
              (std::vector<std::string>{"See [this]{#s1 .memo-annotation data-comment=\"why\"}",
                                        "[that]{#t1 .memo-annotation}"}));
    if (v == 34) {
      EXPECT_EQ(value(c, "SELECT selection_id FROM memo_plans WHERE id = 'p1'"), "t1");
    }
    EXPECT_EQ(value(c, "PRAGMA foreign_keys"), "1");
    if (HasFailure()) return;
  }
}

TEST(MigrationDriver, VersionsThirtySevenAndThirtyEightOnlyFinishTheirStepsAndRecordTheVersion) {
  for (int v : {37, 38}) {
    SCOPED_TRACE(v);
    TempDir dir;
    build_database(dir.db(), old_layout_sql(v) + sample_rows(v) +
                                 "INSERT INTO memo_plan_recurrence (plan_id, recurrence_type, end_date) "
                                 "VALUES ('p1', 'daily', '2024-06-01T23:59:59Z');");
    Connection c = open_app_connection(dir.db());
    QT_OK(migrate_schema(c, test_services()));
    EXPECT_EQ(stored_version(c), "39");
    expect_search_index_in_step(c);
    EXPECT_EQ(value(c, "SELECT end_date FROM memo_plan_recurrence"), "2024-06-01");
    EXPECT_FALSE(has_column(c, "memos", "use_custom_action_text"));
    // The version-39 tables were not completed on this path: no settings row was seeded.
    EXPECT_EQ(value(c, "SELECT COUNT(*) FROM app_settings"), "0");
  }
}

TEST(MigrationDriver, CurrentVersion39IsCompletedQuietly) {
  TempDir dir;
  build_database(dir.db(), old_layout_sql(39) + sample_rows(39) +
                               "INSERT INTO list_filter_prefs VALUES ('sidebar-nav-v1', '{}'), ('other', '{}');");
  Connection c = open_app_connection(dir.db());
  std::string printed = printed_by([&] { QT_OK(bootstrap_schema(c, test_services())); });
  EXPECT_EQ(printed, "");
  EXPECT_EQ(stored_version(c), "39");
  EXPECT_EQ(value(c, "SELECT COUNT(*) FROM app_settings WHERE id = 'default'"), "1");
  EXPECT_EQ(rows(c, "SELECT key FROM list_filter_prefs"), std::vector<std::string>{"other"});
  EXPECT_TRUE(has_column(c, "panel_notifications", "dismissed_at"));
}

TEST(MigrationDriver, OnlyAnEmptyVersionTableGetsTheLegacyTablesCreated) {
  TempDir dir;
  build_database(dir.db(), "CREATE TABLE schema_version (version INTEGER PRIMARY KEY);");
  Connection c = open_app_connection(dir.db());
  QT_OK(bootstrap_schema(c, test_services()));
  EXPECT_EQ(stored_version(c), "39");
  expect_search_index_in_step(c);
  EXPECT_EQ(rows(c, "SELECT id, content FROM memo_groups"), std::vector<std::string>{"group_root|[]"});
  EXPECT_EQ(value(c, "SELECT COUNT(*) FROM app_settings WHERE id = 'default'"), "1");
  EXPECT_FALSE(has_table(c, "memo_local_state"));
  QT_OK(bootstrap_schema(c, test_services()));  // a later start accepts it
  EXPECT_EQ(stored_version(c), "39");
}

TEST(MigrationDriver, NotesEraDatabaseTakesTheCurrentNamesAndIsCompleted) {
  TempDir dir;
  build_database(dir.db(), R"sql(
CREATE TABLE notes (id TEXT PRIMARY KEY, content TEXT NOT NULL, title TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL, source_text TEXT NOT NULL DEFAULT '', processed_text TEXT NOT NULL DEFAULT '',
  config_json TEXT NOT NULL DEFAULT '{}', deadline TEXT, assign_to_ai INTEGER NOT NULL DEFAULT 0,
  pipeline_session_id TEXT);
CREATE VIRTUAL TABLE memos_fts USING fts5(title, content, content='memos', content_rowid='rowid');
CREATE TABLE tags (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT UNIQUE NOT NULL, color TEXT);
CREATE TABLE note_tags (note_id TEXT NOT NULL, tag_id INTEGER NOT NULL, PRIMARY KEY (note_id, tag_id));
CREATE TABLE note_reminders (id INTEGER PRIMARY KEY AUTOINCREMENT, note_id TEXT NOT NULL, minutes_before INTEGER NOT NULL);
CREATE TABLE note_recurrence (id INTEGER PRIMARY KEY AUTOINCREMENT, note_id TEXT UNIQUE NOT NULL,
  recurrence_type TEXT NOT NULL, interval_value INTEGER NOT NULL DEFAULT 1, custom_unit TEXT, end_date TEXT,
  max_occurrences INTEGER);
CREATE TABLE note_completions (id INTEGER PRIMARY KEY AUTOINCREMENT, note_id TEXT NOT NULL,
  instance_date TEXT NOT NULL, completed_at TEXT NOT NULL);
CREATE TABLE agent_chats (id TEXT PRIMARY KEY, session_id TEXT NOT NULL, status TEXT NOT NULL DEFAULT 'active',
  created_at TEXT NOT NULL, updated_at TEXT NOT NULL, note_id TEXT, context_json TEXT,
  messages TEXT NOT NULL DEFAULT '[]');
CREATE TABLE panel_notifications (id TEXT PRIMARY KEY, note_id TEXT NOT NULL, run_id TEXT, created_at TEXT NOT NULL);
CREATE TABLE list_filter_prefs (key TEXT PRIMARY KEY, json TEXT NOT NULL);
INSERT INTO notes (id, content, created_at, deadline) VALUES ('n1', 'old note', '2020-01-01T00:00:00Z', '2020-02-01');
INSERT INTO note_reminders (note_id, minutes_before) VALUES ('n1', 30);
INSERT INTO agent_chats (id, session_id, created_at, updated_at, note_id) VALUES ('r1', 's', 't', 't', 'n1');
INSERT INTO panel_notifications VALUES ('x1', 'n1', 'r1', 't');
)sql");
  Connection c = open_app_connection(dir.db());
  std::string printed = printed_by([&] { QT_OK(bootstrap_schema(c, test_services())); });
  EXPECT_THAT(printed, StartsWith("[Memos] Migrating legacy schema (notes\u2192memos)\n"));
  EXPECT_THAT(printed, EndsWith("[Memos] Legacy migration complete\n"));
  EXPECT_EQ(stored_version(c), "39");
  expect_search_index_in_step(c);
  EXPECT_FALSE(has_table(c, "notes"));
  EXPECT_EQ(value(c, "SELECT content FROM memos WHERE id = 'n1'"), "old note");
  EXPECT_EQ(rows(c, "SELECT id, kind, due_date FROM memo_plans"),
            std::vector<std::string>{"plan_main_n1|reminder|2020-02-01"});
  EXPECT_EQ(value(c, "SELECT plan_id || ':' || minutes_before FROM memo_plan_alerts"), "plan_main_n1:30");
  EXPECT_EQ(value(c, "SELECT memo_id || ':' || plan_id FROM agent_reports"), "n1:plan_main_n1");
  EXPECT_EQ(value(c, "SELECT memo_id || ':' || report_id FROM panel_notifications"), "n1:r1");
  QT_OK(bootstrap_schema(c, test_services()));  // a later start accepts it
}

struct RefusalCase {
  const char* name;
  std::string sql;
  std::string message;
};

std::string refusal_text(const std::string& stored, bool current) {
  return fmt::format(
      "Refusing to reset app.db: unsupported or incomplete schema (stored version {}, expected 39, schema current: "
      "{}). Existing memos and settings were left untouched.",
      stored, current);
}

std::string with_version(int layout, int stored) {
  return old_layout_sql(layout) + sample_rows(layout) + fmt::format("UPDATE schema_version SET version = {};", stored);
}

// A database the driver cannot place is refused through the real open, and the file stays byte for byte.
TEST(MigrationDriver, RefusedDatabasesStayByteIdentical) {
  const RefusalCase cases[] = {
      {"newer version", with_version(39, 40), refusal_text("40", true)},
      {"version 33 without its plan tables",
       old_layout_sql(33) + sample_rows(33) + "DROP TABLE memo_recurrence;", refusal_text("33", false)},
      {"empty version table beside other tables",
       "CREATE TABLE schema_version (version INTEGER PRIMARY KEY); CREATE TABLE misc (x TEXT); "
       "INSERT INTO misc VALUES ('keep');",
       refusal_text("0", false)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    build_database(dir.db(), c.sql);
    const std::string before = file_bytes(dir.db());
    install_schema(test_services());
    db::AppDatabase database;
    auto opened = database.init(dir.path(), static_cast<db::SchemaBootstrap>(&bootstrap_schema));
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error().message(), c.message);
    EXPECT_FALSE(database.is_open());
    EXPECT_TRUE(file_bytes(dir.db()) == before) << "the database file changed";
  }
}

// Refusals after the driver's own preparations: those add missing columns or tables, but no row changes and
// nothing is dropped.
TEST(MigrationDriver, RefusalsKeepEveryRow) {
  const RefusalCase cases[] = {
      {"memos without notes and without a version",
       "CREATE TABLE memos (id TEXT PRIMARY KEY, content TEXT NOT NULL); INSERT INTO memos VALUES ('m1', 'hello');",
       refusal_text("0", false)},
      {"negative version", with_version(39, -1), refusal_text("-1", false)},
      {"version 14 without agent reports", old_layout_sql(14) + sample_rows(14) + "DROP TABLE agent_reports;",
       refusal_text("14", false)},
      {"version 20 without completions", old_layout_sql(20) + sample_rows(20) + "DROP TABLE memo_completions;",
       refusal_text("20", false)},
      {"version 39 with pairwise links left", old_layout_sql(39) + sample_rows(39) +
                                                   "CREATE TABLE memo_links (memo_a TEXT, memo_b TEXT);"
                                                   "INSERT INTO memo_links VALUES ('m1', 'm2');",
       refusal_text("39", false)},
      {"version 39 without memo_connections", old_layout_sql(39) + sample_rows(39) + "DROP TABLE memo_connections;",
       refusal_text("39", false)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    build_database(dir.db(), c.sql);
    Connection conn = open_app_connection(dir.db());
    auto result = bootstrap_schema(conn, test_services());
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message(), c.message);
    EXPECT_EQ(rows(conn, "SELECT id, content FROM memos"), std::vector<std::string>{"m1|hello"});
  }
}

TEST(MigrationDriver, StoredVersionIsWrittenOnlyAtTheEnd) {
  TempDir dir;
  // memo_links with a NULL end makes the group step fail after the early steps have run.
  build_database(dir.db(), old_layout_sql(30) + sample_rows(30) +
                               "DROP TABLE memo_links; CREATE TABLE memo_links (memo_a TEXT, memo_b TEXT, "
                               "created_at TEXT); INSERT INTO memo_links VALUES ('m1', NULL, 't');");
  Connection c = open_app_connection(dir.db());
  auto result = bootstrap_schema(c, test_services());
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message(), "Invalid column type Null at index: 1, name: memo_b");
  EXPECT_EQ(stored_version(c), "30");
  EXPECT_TRUE(has_table(c, "memo_links"));   // the group step was rolled back
  EXPECT_FALSE(has_table(c, "groups"));
}

TEST(MigrationDriver, ExecuteWithSchemaVersionNeedsExactlyOneParameter) {
  TempDir dir;
  build_database(dir.db(), "CREATE TABLE schema_version (version INTEGER PRIMARY KEY);");
  Connection c = open_app_connection(dir.db());
  QT_OK(execute_with_schema_version(c, "INSERT INTO schema_version (version) VALUES (?1)"));
  EXPECT_EQ(stored_version(c), "39");
  for (const char* sql : {"DELETE FROM schema_version", "UPDATE schema_version SET version = ?1 WHERE version = ?2"}) {
    SCOPED_TRACE(sql);
    auto r = execute_with_schema_version(c, sql);
    ASSERT_FALSE(r.has_value());
    EXPECT_THAT(r.error().message(), StartsWith("Wrong number of parameters"));
  }
  EXPECT_EQ(stored_version(c), "39");
}

}  // namespace
}  // namespace quillet::memos
