// The table set the document store keeps around the query index: which schema each table lives in, its columns
// with their types, NOT NULL and key positions, and that no persistent table points into the index.
#include <string>

#include <gtest/gtest.h>

#include "core/sqlite.h"
#include "documents/shared_folders/assignments.h"
#include "documents/test_store.h"

namespace quillet::documents {
namespace {

// "name TYPE [NOT NULL] [pkN]" per column, joined with ", ".
std::string table_layout(core::Connection& c, const std::string& schema, const std::string& table) {
  std::string out;
  auto st = c.prepare("SELECT name,type,\"notnull\",pk FROM pragma_table_info(?1,?2) ORDER BY cid");
  EXPECT_TRUE(st.has_value());
  EXPECT_TRUE(st->bind_all(table, schema).has_value());
  EXPECT_TRUE(st->for_each_row([&](const core::Statement& r) {
                  if (!out.empty()) out += ", ";
                  out += r.column_text(0) + " " + r.column_text(1);
                  if (r.column_int64(2) != 0) out += " NOT NULL";
                  if (r.column_int64(3) != 0) out += " pk" + std::to_string(r.column_int64(3));
                }).has_value());
  return out;
}

TEST(DocumentIndexTables, LayoutAndSchemaOfEachTable) {
  test_support::TestStore store;
  ASSERT_TRUE(create_shared_folder_routing_tables(store.db()).has_value());
  struct Table {
    const char* schema;
    const char* name;
    const char* layout;
  };
  const Table tables[] = {
      {"main", "memo_local_state",
       "id TEXT pk1, pipeline_session_id TEXT, is_viewed INTEGER NOT NULL, is_deferred INTEGER NOT NULL, "
       "error_message TEXT, processing_started_at TEXT, completion_status TEXT, active_voice_session_id TEXT, "
       "last_opened_at TEXT"},
      {"main", "report_local_state",
       "id TEXT pk1, session_id TEXT NOT NULL, is_viewed INTEGER NOT NULL, is_deferred INTEGER NOT NULL, "
       "last_opened_at TEXT"},
      {"main", "agent_run_state", "id TEXT pk1, payload TEXT NOT NULL"},
      {"main", "document_records", "path TEXT pk1, checksum TEXT NOT NULL"},
      {"main", "document_label_ids",
       "kind TEXT NOT NULL pk1, local_id INTEGER NOT NULL pk2, portable_id TEXT NOT NULL"},
      {"main", "document_asset_cache",
       "path TEXT pk1, size INTEGER NOT NULL, modified TEXT NOT NULL, asset TEXT NOT NULL"},
      {"main", "document_agent_activity", "plan_id TEXT pk1, active INTEGER NOT NULL, enabled_at TEXT NOT NULL"},
      {"main", "document_journal",
       "at TEXT NOT NULL, operation TEXT NOT NULL, document TEXT, outcome TEXT NOT NULL"},
      {"main", "document_imported_plans", "plan_id TEXT pk1, imported_at INTEGER NOT NULL"},
      {"main", "document_device_commits", "id TEXT pk1"},
      {"main", "sync_local", "key TEXT pk1, value TEXT NOT NULL"},
      {"main", "document_shared_folders", "document_path TEXT NOT NULL pk1, shared_folder_id TEXT NOT NULL pk2"},
      {"main", "document_origins", "document_path TEXT pk1, origin_id TEXT NOT NULL"},
      {"temp", "document_dirty", "kind TEXT NOT NULL pk1, id TEXT NOT NULL pk2"},
      {"temp", "document_routing_dirty", "path TEXT pk1"},
      {"temp", "document_orphan_reports", "report_id TEXT pk1, owner_id TEXT NOT NULL"},
      {"temp", "document_rebuild_guard", "id INTEGER pk1"},
  };
  for (const Table& t : tables) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(table_layout(store.db(), t.schema, t.name), t.layout);
    EXPECT_EQ(table_layout(store.db(), t.schema == std::string("main") ? "temp" : "main", t.name), "");
    auto keys = store.db().prepare("SELECT count(*) FROM pragma_foreign_key_list(?1,?2)");
    ASSERT_TRUE(keys->bind_all(t.name, t.schema).has_value());
    EXPECT_EQ(keys->query_one([](const core::Statement& r) { return r.column_int64(0); })->value_or(-1), 0);
  }

  // The portable label id is unique; the folder index serves look-ups by folder.
  store.exec("INSERT INTO document_label_ids VALUES('tag',1,'p')");
  EXPECT_FALSE(store.db().execute("INSERT INTO document_label_ids VALUES('category',1,'p')").has_value());
  auto plan = store.db().prepare(
      "EXPLAIN QUERY PLAN SELECT document_path FROM document_shared_folders WHERE shared_folder_id='f'");
  std::string detail;
  ASSERT_TRUE(plan->for_each_row([&](const core::Statement& r) { detail += r.column_text(3); }).has_value());
  EXPECT_NE(detail.find("document_shared_folders_by_folder"), std::string::npos) << detail;
}

}  // namespace
}  // namespace quillet::documents
