#include "documents/startup/local_state.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "documents/startup/test_startup.h"

namespace quillet::documents {
namespace {

namespace fs = std::filesystem;
using test_support::exec_sql;
using test_support::query_text;

constexpr const char* kLegacyRows = R"sql(
INSERT INTO memos (id, content, created_at, pipeline_session_id, is_viewed, is_deferred, error_message,
                   processing_started_at, completion_status, active_voice_session_id, last_opened_at)
  VALUES ('m1', 'one', '2024-01-01T00:00:00Z', 'p1', 1, 1, 'oops', '2024-01-02T00:00:00Z', 'done', 'v1',
          '2024-01-03T00:00:00Z'),
         ('m2', 'two', '2024-01-01T00:00:00Z', NULL, 0, 0, NULL, NULL, NULL, NULL, NULL);
INSERT INTO agent_reports (id, session_id, status, created_at, updated_at, memo_id, messages, context_json, is_viewed)
  VALUES ('r-active', 's1', 'active', '2024-01-01T00:00:00Z', '2024-01-01T00:00:00Z', 'm1', '[]', '{"a":1}', 1),
         ('r-done', 's2', 'completed', '2024-01-01T00:00:00Z', '2024-01-01T00:00:00Z', 'm1', '[]', NULL, 0),
         ('r-failed', 's3', 'failed', '2024-01-01T00:00:00Z', '2024-01-01T00:00:00Z', 'm2', '[]', NULL, 0);
INSERT INTO panel_notifications (id, memo_id, created_at) VALUES ('n1', 'm1', '2024-01-01T00:00:00Z');
INSERT INTO memo_embedding_meta (memo_id, model_id, content_hash) VALUES ('m1', 'model', 'hash');
INSERT INTO memo_vec_chunk (vec_rowid, memo_id, chunk_index, text) VALUES (7, 'm1', 0, 'chunk');
)sql";

class LocalStateMigration : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::create_earlier_layout(db_);
    exec_sql(db_, kLegacyRows);
  }

  std::string text(const std::string& sql) { return query_text(db_, sql); }
  bool has_table(const std::string& name) {
    return text("SELECT count(*) FROM main.sqlite_master WHERE type='table' AND name='" + name + "'") == "1";
  }

  quillet::test_support::TempDir dir_{"local-state"};
  core::Connection db_ = test_support::open_plain(dir_ / "app.db");
};

TEST_F(LocalStateMigration, ConvertsTheEarlierLayoutOnce) {
  ASSERT_TRUE(local_state_tables_exist(db_).has_value());
  EXPECT_FALSE(*local_state_tables_exist(db_));
  auto converted = migrate_local_state_schema(db_);
  ASSERT_TRUE(converted.has_value()) << converted.error().full_text();
  EXPECT_TRUE(*local_state_tables_exist(db_));

  EXPECT_EQ(text("SELECT pipeline_session_id||is_viewed||is_deferred||error_message||processing_started_at||"
                 "completion_status||active_voice_session_id||last_opened_at FROM memo_local_state WHERE id='m1'"),
            "p111oops2024-01-02T00:00:00Zdonev12024-01-03T00:00:00Z");
  EXPECT_EQ(text("SELECT count(*) FROM memo_local_state"), "2");
  EXPECT_EQ(text("SELECT count(*) FROM report_local_state"), "3");
  EXPECT_EQ(text("SELECT session_id FROM report_local_state WHERE id='r-failed'"), "s3");
  // Only the unfinished run keeps its state, as its whole row with sorted keys.
  EXPECT_EQ(text("SELECT group_concat(id) FROM agent_run_state"), "r-active");
  const auto payload = nlohmann::json::parse(text("SELECT payload FROM agent_run_state"));
  EXPECT_EQ(payload["context_json"], "{\"a\":1}");
  EXPECT_EQ(payload["session_id"], "s1");
  EXPECT_EQ(payload["is_viewed"], 1);
  EXPECT_TRUE(payload["error_message"].is_null());
  EXPECT_TRUE(text("SELECT payload FROM agent_run_state").starts_with("{\"context_json\":\"{\\\"a\\\":1}\",\"created_at\""));

  for (const char* old : {"memos", "tags", "memo_groups", "agent_reports", "memo_files", "memos_fts", "schema_version"}) {
    SCOPED_TRACE(old);
    EXPECT_FALSE(has_table(old));
  }
  // The device tables kept their rows; the current schema is complete.
  EXPECT_EQ(text("SELECT memo_id FROM panel_notifications"), "m1");
  EXPECT_EQ(text("SELECT text FROM memo_vec_chunk WHERE vec_rowid=7"), "chunk");
  EXPECT_EQ(text("SELECT count(*) FROM temp.sqlite_master WHERE name='memos'"), "1");
  EXPECT_EQ(text("PRAGMA foreign_keys"), "1");

  // A second run changes nothing.
  ASSERT_TRUE(migrate_local_state_schema(db_).has_value());
  EXPECT_EQ(text("SELECT count(*) FROM memo_local_state"), "2");
}

TEST_F(LocalStateMigration, DeviceTablesLoseTheirForeignKeysAndKeepRowsAndIndexes) {
  exec_sql(db_,
           "CREATE TABLE memo_link_preferences (\n"
           "  memo_id TEXT PRIMARY KEY,\n"
           "  sort_position INTEGER,\n"
           "  FOREIGN KEY (memo_id) REFERENCES memos(id) ON DELETE CASCADE\n"
           ");\n"
           "CREATE INDEX idx_link_sort ON memo_link_preferences(sort_position);\n"
           "INSERT INTO memo_link_preferences VALUES ('m1', 3);");
  ASSERT_TRUE(migrate_local_state_schema(db_).has_value());
  struct Case {
    const char* table;
    const char* index;
    const char* rows;
  };
  for (const Case& test : {Case{"panel_notifications", "idx_panel_notifications_memo_id", "1"},
                           Case{"memo_embedding_meta", nullptr, "1"}, Case{"memo_vec_chunk", "idx_memo_vec_chunk_memo_id", "1"},
                           Case{"memo_plan_instance_opens", "idx_memo_plan_instance_opens_at", "0"},
                           Case{"memo_link_preferences", "idx_link_sort", "1"}}) {
    SCOPED_TRACE(test.table);
    const std::string sql = text(std::string("SELECT sql FROM sqlite_master WHERE type='table' AND name='") +
                                 test.table + "'");
    EXPECT_EQ(sql.find("REFERENCES"), std::string::npos) << sql;
    EXPECT_EQ(sql.find("FOREIGN KEY"), std::string::npos) << sql;
    EXPECT_EQ(sql.find("local_rebuild_"), std::string::npos) << sql;
    EXPECT_EQ(text(std::string("SELECT count(*) FROM ") + test.table), test.rows);
    if (test.index != nullptr) {
      EXPECT_EQ(text(std::string("SELECT tbl_name FROM sqlite_master WHERE type='index' AND name='") + test.index + "'"),
                test.table);
    }
  }
  // A device row whose memo is gone no longer refuses anything.
  exec_sql(db_, "INSERT INTO panel_notifications (id, memo_id, created_at) VALUES ('n2', 'nobody', 'x')");
}

TEST_F(LocalStateMigration, OldTriggersGoBeforeAnyRenameAndOthersStay) {
  exec_sql(db_,
           // A trigger on an old table that names a device table: SQLite would refuse the rename of that table.
           "CREATE TRIGGER sync_memo_delete AFTER DELETE ON memos BEGIN "
           "DELETE FROM panel_notifications WHERE memo_id=OLD.id; END;\n"
           "CREATE TRIGGER sync_theme AFTER UPDATE ON app_theme BEGIN SELECT 1; END;\n"
           "CREATE TRIGGER theme_keeps AFTER UPDATE ON app_theme BEGIN SELECT 1; END;\n"
           // A trigger outside the old tables that names a rebuilt table.
           "CREATE TRIGGER settings_inbox AFTER UPDATE ON app_settings BEGIN "
           "DELETE FROM memo_embedding_meta WHERE memo_id=NEW.id; END;");
  auto converted = migrate_local_state_schema(db_);
  ASSERT_TRUE(converted.has_value()) << converted.error().full_text();
  EXPECT_EQ(text("SELECT group_concat(name) FROM main.sqlite_master WHERE type='trigger'"), "theme_keeps");
}

TEST_F(LocalStateMigration, AConversionStoppedAtAnyStepLeavesTheEarlierLayoutAndRunsAgain) {
  const LocalStateStep steps[] = {LocalStateStep::copy_local_state, LocalStateStep::save_run_state,
                                  LocalStateStep::drop_old_triggers, LocalStateStep::rebuild_table,
                                  LocalStateStep::drop_old_tables, LocalStateStep::commit};
  for (LocalStateStep stop : steps) {
    SCOPED_TRACE(static_cast<int>(stop));
    auto stopped = migrate_local_state_schema(db_, [stop](LocalStateStep step) -> core::Result<void> {
      if (step == stop) return core::fail("injected");
      return {};
    });
    ASSERT_FALSE(stopped.has_value());
    EXPECT_EQ(stopped.error().message(), "injected");
    EXPECT_FALSE(*local_state_tables_exist(db_));
    EXPECT_EQ(text("SELECT count(*) FROM main.memos"), "2");
    EXPECT_EQ(text("SELECT count(*) FROM main.agent_reports"), "3");
    EXPECT_EQ(text("SELECT count(*) FROM sqlite_master WHERE name LIKE 'local_rebuild_%'"), "0");
    EXPECT_NE(text("SELECT sql FROM sqlite_master WHERE name='panel_notifications'").find("REFERENCES"),
              std::string::npos);
    EXPECT_EQ(text("PRAGMA foreign_keys"), "1");
  }
  // After the commit only the schema creation is left; the data is already in the current layout.
  auto late = migrate_local_state_schema(db_, [](LocalStateStep step) -> core::Result<void> {
    if (step == LocalStateStep::create_schema) return core::fail("injected");
    return {};
  });
  ASSERT_FALSE(late.has_value());
  EXPECT_TRUE(*local_state_tables_exist(db_));
  EXPECT_FALSE(has_table("memos"));
  EXPECT_EQ(text("SELECT count(*) FROM memo_local_state"), "2");
}

TEST_F(LocalStateMigration, CurrentLayoutIsLeftByteForByte) {
  ASSERT_TRUE(migrate_local_state_schema(db_).has_value());
  const std::string before = test_support::read_all(dir_ / "app.db");
  ASSERT_TRUE(migrate_local_state_schema(db_, [](LocalStateStep) -> core::Result<void> { return core::fail("ran"); })
                  .has_value());
  EXPECT_EQ(test_support::read_all(dir_ / "app.db"), before);
}

TEST(SqlStatementText, OneStatementOnly) {
  struct Case {
    const char* sql;
    bool single;
  };
  for (const Case& test : {Case{"CREATE TABLE a(x)", true}, Case{"CREATE TABLE a(x);", true},
                           Case{"CREATE TABLE a(x); ;  -- done\n", true}, Case{"CREATE TABLE a(x); /* c */", true},
                           Case{"CREATE TABLE a(x DEFAULT ';'); ", true}, Case{"CREATE TABLE \"a;b\"(x)", true},
                           Case{"CREATE TABLE [a;b](x)", true}, Case{"CREATE TABLE a(x) -- ; DROP TABLE b", true},
                           Case{"CREATE TABLE a(x); DROP TABLE b", false},
                           Case{"CREATE TABLE a(x);/**/DROP TABLE b", false}}) {
    SCOPED_TRACE(test.sql);
    EXPECT_EQ(is_single_sql_statement(test.sql), test.single);
  }
  EXPECT_EQ(quote_sql_identifier("a\"b"), "\"a\"\"b\"");
}

}  // namespace
}  // namespace quillet::documents
