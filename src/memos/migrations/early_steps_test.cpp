#include "memos/migrations/early_steps.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "memos_testing/memo_database.h"
#include "panel_notifications/text_layers.h"

namespace quillet::memos {
namespace {

using namespace memos_testing;  // NOLINT
using ::testing::ElementsAre;

// A connection to a fresh database built from `sql`; progress lines are swallowed.
using Db = BuiltDatabase;

template <class F>
void quietly(F&& fn) {
  (void)printed_by(fn);
}

TEST(NotesMigration, RenamesTablesAndColumnsOnlyWhereNeeded) {
  Db db(R"sql(
CREATE TABLE notes (id TEXT PRIMARY KEY, deadline TEXT);
CREATE TABLE note_tags (note_id TEXT, tag_id INTEGER);
CREATE TABLE note_reminders (id INTEGER PRIMARY KEY, memo_id TEXT, minutes_before INTEGER);
CREATE TABLE note_recurrence (id INTEGER PRIMARY KEY, note_id TEXT);
CREATE TABLE panel_notifications (id TEXT PRIMARY KEY, note_id TEXT, run_id TEXT);
CREATE TABLE agent_chats (id TEXT PRIMARY KEY, note_id TEXT);
CREATE TABLE agent_reports (id TEXT PRIMARY KEY, note_id TEXT);
INSERT INTO notes VALUES ('n1', '2020-01-01');
)sql");
  std::string printed = printed_by([&] { QT_OK(migrate_legacy_notes_schema(db.c)); });
  EXPECT_EQ(printed, "[Memos] Migrating legacy schema (notes\u2192memos)\n");
  EXPECT_THAT(columns(db.c, "memos"), ElementsAre("id", "due_date"));
  EXPECT_EQ(value(db.c, "SELECT due_date FROM memos"), "2020-01-01");
  // Tables take their new names; a column that already has its new name keeps it.
  EXPECT_THAT(columns(db.c, "memo_tags"), ElementsAre("note_id", "tag_id"));
  EXPECT_THAT(columns(db.c, "memo_due_alerts"), ElementsAre("id", "memo_id", "minutes_before"));
  EXPECT_THAT(columns(db.c, "memo_recurrence"), ElementsAre("id", "memo_id"));
  EXPECT_THAT(columns(db.c, "panel_notifications"), ElementsAre("id", "memo_id", "report_id"));
  // With both report tables present the old one stays as it is.
  EXPECT_THAT(columns(db.c, "agent_chats"), ElementsAre("id", "note_id"));
  EXPECT_THAT(columns(db.c, "agent_reports"), ElementsAre("id", "memo_id"));
  EXPECT_FALSE(has_table(db.c, "memo_completions"));
}

struct ContextCase {
  const char* name;
  std::string stored;
  std::string expected;  // "" = the row is left alone
};

TEST(SlimAgentReportContexts, RewritesEveryStoredContext) {
  const ContextCase cases[] = {
      {"not JSON", "{broken", "null"},
      {"object without report id takes the row's id", R"({"session_id":"s9","state":"running","extra":1})",
       R"({"completed":[],"error":null,"final_answer":null,"history":[],"instance_date":null,"memo_refs":{},)"
       R"("report_id":"r1","scope":{},"session_id":"s9","state":"running","user_request":""})"},
      {"array gets every default", "[1,2]",
       R"({"completed":[],"error":null,"final_answer":null,"history":[],"instance_date":null,"memo_refs":{},)"
       R"("report_id":"r1","scope":{},"session_id":"","state":"completed","user_request":""})"},
      {"copies keep their type; non-text ids fall back",
       R"({"report_id":7,"user_request":"do it","state":{"k":[1]},"final_answer":"yes","error":"e",)"
       R"("instance_date":"2024-01-01","memo_refs":{"a":1},"history":[1],"scope":{"x":1}})",
       R"({"completed":[],"error":"e","final_answer":"yes","history":[],"instance_date":"2024-01-01",)"
       R"("memo_refs":{"a":1},"report_id":"r1","scope":{},"session_id":"","state":{"k":[1]},"user_request":"do it"})"},
      {"current format is written back by its own writer", R"({"current":true})", "rewritten"},
      {"current format whose writer fails", R"({"current":"unwritable"})", "null"},
      {"blank context is left alone", "   ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Db db(R"sql(
CREATE TABLE agent_reports (id TEXT PRIMARY KEY, context_json TEXT);
INSERT INTO agent_reports VALUES ('r1', ?1);
)sql");
    auto insert = db.c.prepare("UPDATE agent_reports SET context_json = ?1");
    ASSERT_TRUE(insert.has_value());
    QT_OK(insert->bind_all(c.stored));
    QT_OK(insert->step());
    RewriteAgentTaskContext rewrite = [](std::string_view text) -> std::optional<core::Result<std::string>> {
      if (text == R"({"current":true})") return core::Result<std::string>("rewritten");
      if (text == R"({"current":"unwritable"})") return core::Result<std::string>(core::fail("cannot write"));
      return std::nullopt;
    };
    quietly([&] { QT_OK(slim_agent_report_contexts(db.c, rewrite)); });
    EXPECT_EQ(value(db.c, "SELECT context_json FROM agent_reports"), c.expected.empty() ? c.stored : c.expected);
  }
}

TEST(SlimAgentReportContexts, NeedsTheContextFormat) {
  Db db("CREATE TABLE agent_reports (id TEXT PRIMARY KEY, context_json TEXT);");
  auto r = slim_agent_report_contexts(db.c, nullptr);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), "The agent task context format is not available");
}

TEST(VectorSteps, ResettingDiscardsEveryStoredVector) {
  Db db(old_layout_sql(23) + R"sql(
INSERT INTO memos (id, content, created_at) VALUES ('m1', 'x', 't');
INSERT INTO memo_embedding_meta VALUES ('m1', 'model', 'hash', 1024, 't');
INSERT INTO memo_vec_chunk VALUES (1, 'm1', 0);
)sql");
  std::string printed = printed_by([&] { QT_OK(reset_vector_table(db.c, "[Memos] line")); });
  EXPECT_EQ(printed, "[Memos] line\n");
  EXPECT_EQ(value(db.c, "SELECT COUNT(*) FROM memo_embedding_meta"), "0");
  EXPECT_EQ(value(db.c, "SELECT COUNT(*) FROM memo_vec_chunk"), "0");
  EXPECT_TRUE(has_table(db.c, "vec_memo_chunks"));
}

TEST(ProcessedTextSteps, MirroredProcessedTextIsClearedUnlessTheModelOwnsIt) {
  Db db(old_layout_sql(20) + R"sql(
INSERT INTO memos (id, content, source_text, processed_text, created_at, assign_to_ai) VALUES
  ('mirror', 'c', ' same ', 'same  ', 't', 0),
  ('content-mirror', ' body ', '', 'body', 't', 0),
  ('agent', 'c', 'same', 'same', 't', 1),
  ('real', 'c', 'source', 'processed', 't', 0);
)sql");
  quietly([&] { QT_OK(clear_mirrored_processed_text(db.c)); });
  EXPECT_THAT(rows(db.c, "SELECT id, processed_text FROM memos ORDER BY id"),
              ElementsAre("agent|same", "content-mirror|", "mirror|", "real|processed"));
}

TEST(ProcessedTextSteps, ContentFollowsTheActiveLayer) {
  Db db(old_layout_sql(22) + R"sql(
INSERT INTO memos (id, content, source_text, processed_text, last_text_layer, created_at, assign_to_ai) VALUES
  ('processed', 'old', 'src', 'proc', 'processed', 't', 0),
  ('source', 'old', ' src ', 'proc', 'source', 't', 0),
  ('agent', '  agent body ', 'src', 'proc', 'processed', 't', 1);
)sql");
  quietly([&] { QT_OK(sync_content_to_active_layer(db.c, &panel_notifications::content_for_text_layer)); });
  EXPECT_THAT(rows(db.c, "SELECT id, content FROM memos ORDER BY id"),
              ElementsAre("agent|agent body", "processed|proc", "source|src"));
}

// Fast records stay in the full-text index, which holds every memo as its triggers keep it.
TEST(ProcessedTextSteps, SavedMemosFoldTheirLayersAndFastRecordsKeepTheirs) {
  Db db(old_layout_sql(25) + R"sql(
INSERT INTO memos (id, content, source_text, processed_text, last_text_layer, config_json, created_at) VALUES
  ('saved', 'shown', 'src', 'proc', 'processed', '{}', 't'),
  ('empty-content', '', 'src', 'proc', 'processed', '{}', 't'),
  ('fast', 'quick words', 'src', 'proc', 'processed', '{"isFastRecord":true}', 't'),
  ('fast-snake', 'other words', 'src', 'proc', 'processed', '{"a":1,"is_fast_record":true}', 't');
)sql");
  quietly([&] { QT_OK(fold_saved_memo_layers(db.c)); });
  EXPECT_THAT(rows(db.c, "SELECT id, content, source_text, processed_text, last_text_layer FROM memos ORDER BY id"),
              ElementsAre("empty-content|proc|proc||source", "fast|quick words|src|proc|processed",
                          "fast-snake|other words|src|proc|processed", "saved|shown|shown||source"));
  EXPECT_THAT(rows(db.c, "SELECT rowid FROM memos_fts WHERE memos_fts MATCH 'quick OR other'"),
              ElementsAre("3", "4"));
  EXPECT_THAT(rows(db.c, "SELECT rowid FROM memos_fts WHERE memos_fts MATCH 'shown'"), ElementsAre("1"));
  expect_search_index_in_step(db.c);
}

// The flag update runs through the full-text triggers, so the index must hold the fast records first: also in a
// database whose older v25->v26 step took them out of it.
TEST(ProcessedTextSteps, FastRecordFlagComesFromTheConfiguration) {
  const char* fast_records = R"sql(
INSERT INTO memos (id, content, config_json, created_at) VALUES
  ('fast', 'quick', '{"isFastRecord":true}', 't'), ('plain', 'slow', '{"isFastRecord":false}', 't'),
  ('snake', 'brisk', '{"is_fast_record":true}', 't');
)sql";
  struct Case {
    const char* name;
    std::string index_change;
  } cases[] = {
      {"every memo indexed", ""},
      {"fast records missing from the index",
       "DELETE FROM memos_fts WHERE rowid IN (SELECT rowid FROM memos WHERE id IN ('fast', 'snake'));"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Db db(old_layout_sql(26) + fast_records + c.index_change);
    quietly([&] {
      QT_OK(add_fast_record_flag(db.c));
      QT_OK(add_fast_record_flag(db.c));  // the column is added once
    });
    EXPECT_THAT(rows(db.c, "SELECT id, is_fast_record FROM memos ORDER BY id"),
                ElementsAre("fast|1", "plain|0", "snake|1"));
    EXPECT_THAT(rows(db.c, "SELECT rowid FROM memos_fts WHERE memos_fts MATCH 'quick OR brisk'"), ElementsAre("1", "3"));
    expect_search_index_in_step(db.c);
  }
}

TEST(CleanupDeadTables, MemosTakeTheirHistoryRowIdWhereItIsFree) {
  Db db(old_layout_sql(27) + R"sql(
INSERT INTO memos (id, content, created_at, history_row_id) VALUES
  ('a', 'A', 't', 'b'), ('b', 'B', 't', NULL), ('c', 'C', 't', 'h-c'), ('d', 'D', 't', '  '), ('e', 'E', 't', 'e');
INSERT INTO tags (name) VALUES ('t');
INSERT INTO memo_tags VALUES ('c', 1), ('a', 1);
INSERT INTO memo_links VALUES ('c', 'a', 't');
INSERT INTO panel_notifications (id, memo_id, created_at) VALUES ('n1', 'c', 't');
INSERT INTO agent_reports (id, session_id, created_at, updated_at, memo_id) VALUES ('r1', 's', 't', 't', 'c');
INSERT INTO memo_embedding_meta VALUES ('c', 'model', 'hash', 1, 't');
)sql");
  quietly([&] { QT_OK(cleanup_dead_tables(db.c)); });
  EXPECT_THAT(rows(db.c, "SELECT id FROM memos ORDER BY id"), ElementsAre("a", "b", "d", "e", "h-c"));
  EXPECT_THAT(rows(db.c, "SELECT memo_id FROM memo_tags ORDER BY memo_id"), ElementsAre("a", "h-c"));
  EXPECT_THAT(rows(db.c, "SELECT memo_a, memo_b FROM memo_links"), ElementsAre("h-c|a"));
  EXPECT_EQ(value(db.c, "SELECT memo_id FROM panel_notifications"), "h-c");
  EXPECT_EQ(value(db.c, "SELECT memo_id FROM agent_reports"), "h-c");
  EXPECT_THAT(columns(db.c, "memo_embedding_meta"), ElementsAre("memo_id", "model_id", "content_hash"));
  EXPECT_FALSE(has_column(db.c, "memos", "history_row_id"));
  EXPECT_FALSE(has_column(db.c, "memos", "last_llm_config_json"));
  for (const char* table : {"vec_memos", "app_meta", "session_messages"}) EXPECT_FALSE(has_table(db.c, table));
  EXPECT_EQ(value(db.c, "PRAGMA foreign_keys"), "1");
}

// A failing id move still switches foreign keys back on for the connection.
TEST(CleanupDeadTables, FailingIdMoveLeavesForeignKeysOn) {
  Db db(old_layout_sql(27) + R"sql(
INSERT INTO memos (id, content, created_at, history_row_id) VALUES ('a', 'A', 't', 'h-a');
CREATE TRIGGER refuse_id_move BEFORE UPDATE OF id ON memos BEGIN SELECT RAISE(ABORT, 'refused'); END;
)sql");
  quietly([&] { EXPECT_FALSE(cleanup_dead_tables(db.c).has_value()); });
  EXPECT_EQ(value(db.c, "PRAGMA foreign_keys"), "1");
}

TEST(CleanupDeadTables, WithoutHistoryColumnOnlyDropsDeadObjects) {
  Db db(old_layout_sql(28) + "CREATE TABLE app_meta (k TEXT); INSERT INTO memos (id, content, created_at) VALUES "
                             "('a', 'A', 't');");
  quietly([&] { QT_OK(cleanup_dead_tables(db.c)); });
  EXPECT_FALSE(has_table(db.c, "app_meta"));
  EXPECT_THAT(rows(db.c, "SELECT id FROM memos"), ElementsAre("a"));
}

// Every step that adds a column checks first, so running the early steps twice changes nothing the second time.
TEST(EarlySteps, RunningThemAgainIsHarmless) {
  Db db(old_layout_sql(14) + "INSERT INTO memos (id, content, created_at) VALUES ('m1', 'x', 't');");
  MigrationServices services = test_services();
  quietly([&] {
    QT_OK(run_early_steps(db.c, 14, services));
    QT_OK(run_early_steps(db.c, 15, services));
  });
  for (const char* column : {"external_memo", "last_text_layer", "last_opened_at", "is_fast_record", "last_edited_at"})
    EXPECT_TRUE(has_column(db.c, "memos", column)) << column;
  EXPECT_TRUE(has_column(db.c, "memo_vec_chunk", "text"));
  EXPECT_TRUE(has_table(db.c, "memo_instance_opens"));
  EXPECT_TRUE(has_table(db.c, "memo_links"));
  EXPECT_EQ(value(db.c, "SELECT content FROM memos"), "x");
}

}  // namespace
}  // namespace quillet::memos
