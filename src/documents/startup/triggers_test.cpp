#include "documents/startup/triggers.h"

#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "documents/startup/test_startup.h"
#include "documents/test_store.h"

namespace quillet::documents {
namespace {

using test_support::query_text;

class QueryIndexTriggers : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(install_local_state_triggers(store_.db()).has_value());
    ASSERT_TRUE(install_document_dirty_triggers(store_.db()).has_value());
    store_.exec(
        "INSERT INTO memos (id, content, created_at) VALUES ('m1', 'one', '2024-01-01T00:00:00Z'),"
        "('fast', 'quick', '2024-01-01T00:00:00Z');"
        "UPDATE memos SET is_fast_record=1 WHERE id='fast';"
        "INSERT INTO agent_reports (id, session_id, status, created_at, updated_at, memo_id) VALUES "
        "('r1', 's1', 'active', 'a', 'a', 'm1'), ('r2', 's2', 'completed', 'a', 'a', 'm1');");
    clear();
  }

  std::set<std::string> dirty() {
    std::set<std::string> out;
    auto st = store_.db().prepare("SELECT kind || ':' || id FROM document_dirty");
    EXPECT_TRUE(st.has_value());
    (void)st->for_each_row([&](const core::Statement& row) { out.insert(row.column_text(0)); });
    return out;
  }
  void clear() { store_.exec("DELETE FROM document_dirty"); }
  std::string text(const std::string& sql) { return query_text(store_.db(), sql); }

  test_support::TestStore store_;
};

TEST_F(QueryIndexTriggers, InstallingTwiceKeepsOneOfEach) {
  ASSERT_TRUE(install_local_state_triggers(store_.db()).has_value());
  ASSERT_TRUE(install_document_dirty_triggers(store_.db()).has_value());
  EXPECT_EQ(text("SELECT count(*) FROM temp.sqlite_master WHERE type='trigger' AND name LIKE 'local\\_%' ESCAPE '\\'"),
            "9");
  EXPECT_EQ(text("SELECT count(*) FROM temp.sqlite_master WHERE type='trigger' AND (name LIKE 'documents\\_%' "
                 "ESCAPE '\\' OR name='shared_folder_report_owner_deleting')"),
            "55");
}

TEST_F(QueryIndexTriggers, MemoChangesMarkItsNoteOnlyForDocumentColumns) {
  EXPECT_EQ(text("SELECT count(*) FROM memo_local_state WHERE id='m1'"), "1");
  store_.exec("UPDATE memos SET is_viewed=1 WHERE id='m1'");
  EXPECT_EQ(dirty(), std::set<std::string>{});
  EXPECT_EQ(text("SELECT is_viewed FROM memo_local_state WHERE id='m1'"), "1");
  store_.exec("UPDATE memos SET content='two' WHERE id='m1'; UPDATE memos SET title='T' WHERE id='m1';");
  EXPECT_EQ(dirty(), std::set<std::string>{"note:m1"});
  EXPECT_EQ(text("SELECT count(*) FROM document_dirty"), "1");
}

TEST_F(QueryIndexTriggers, ReportChangesMarkActivityOrRun) {
  struct Case {
    const char* name;
    const char* sql;
    std::set<std::string> marks;
  };
  for (const Case& test : {Case{"same viewed flag", "UPDATE agent_reports SET is_viewed=0 WHERE id='r1'", {}},
                           Case{"viewed", "UPDATE agent_reports SET is_viewed=1 WHERE id='r1'", {"report-activity:r1"}},
                           Case{"status", "UPDATE agent_reports SET status='failed' WHERE id='r1'", {"run:r1"}},
                           Case{"insert",
                                "INSERT INTO agent_reports (id, session_id, created_at, updated_at) VALUES "
                                "('r3','s','a','a')",
                                {"report-activity:r3", "run:r3"}}}) {
    SCOPED_TRACE(test.name);
    clear();
    store_.exec(test.sql);
    EXPECT_EQ(dirty(), test.marks);
  }
  // The run snapshot keeps the messages as a string.
  const auto payload = nlohmann::json::parse(text("SELECT payload FROM agent_run_state WHERE id='r3'"));
  EXPECT_EQ(payload["messages"], "[]");
  EXPECT_EQ(payload["status"], "active");
}

TEST_F(QueryIndexTriggers, TheRebuildGuardStopsSnapshotsAndOrphansButNotMarks) {
  const std::string before = text("SELECT payload FROM agent_run_state WHERE id='r1'");
  store_.exec("INSERT INTO document_rebuild_guard VALUES(1);"
              "UPDATE agent_reports SET status='failed' WHERE id='r1';"
              "INSERT INTO agent_reports (id, session_id, created_at, updated_at) VALUES ('r4','s','a','a');"
              "DELETE FROM memos WHERE id='m1';");
  EXPECT_EQ(text("SELECT payload FROM agent_run_state WHERE id='r1'"), before);
  EXPECT_EQ(text("SELECT count(*) FROM agent_run_state WHERE id='r4'"), "0");
  EXPECT_EQ(text("SELECT count(*) FROM document_orphan_reports"), "0");
  EXPECT_TRUE(dirty().contains("note:m1"));
}

TEST_F(QueryIndexTriggers, DeletingAMemoRecordsOrphansAndCleansDeviceRows) {
  store_.exec(
      "INSERT INTO panel_notifications (id, memo_id, created_at) VALUES ('n1','m1','a');"
      "INSERT INTO memo_embedding_meta VALUES ('m1','model','hash');"
      "INSERT INTO memo_vec_chunk (vec_rowid, memo_id, chunk_index) VALUES (5,'m1',0);");
  store_.exec("INSERT INTO vec_memo_chunks(rowid, embedding) SELECT 5, json_group_array(0.5) FROM "
              "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<1024) SELECT i FROM n)");
  store_.exec("DELETE FROM memos WHERE id='m1'");
  EXPECT_EQ(text("SELECT group_concat(report_id || '>' || owner_id) FROM (SELECT * FROM document_orphan_reports "
                 "ORDER BY report_id)"),
            "r1>m1,r2>m1");
  for (const char* table : {"panel_notifications", "memo_embedding_meta", "memo_vec_chunk", "vec_memo_chunks"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(text(std::string("SELECT count(*) FROM ") + table), "0");
  }
  EXPECT_EQ(text("SELECT count(*) FROM memo_local_state WHERE id='m1'"), "1");
}

TEST_F(QueryIndexTriggers, DeletingAPlanKeepsReportInboxItems) {
  store_.exec(
      "INSERT INTO memo_plans (id, owner_memo_id, kind, created_at, updated_at) VALUES ('p1','m1','agent','a','a');"
      "INSERT INTO panel_notifications (id, memo_id, plan_id, report_id, created_at) VALUES "
      "('n-plan','m1','p1',NULL,'a'), ('n-report','m1','p1','r1','a');"
      "INSERT INTO memo_plan_instance_opens VALUES ('p1','2024-01-01','a');");
  EXPECT_EQ(text("SELECT count(*) FROM document_agent_activity WHERE plan_id='p1' AND active=1"), "1");
  EXPECT_TRUE(dirty().contains("activity:p1"));
  store_.exec("DELETE FROM memo_plans WHERE id='p1'");
  EXPECT_EQ(text("SELECT group_concat(id) FROM panel_notifications"), "n-report");
  EXPECT_EQ(text("SELECT count(*) FROM memo_plan_instance_opens"), "0");
}

TEST_F(QueryIndexTriggers, FolderMarksItsMembersOnlyWhenTheListChanges) {
  store_.exec("INSERT INTO memo_groups (id, name, content, created_at, updated_at) VALUES "
              "('g1','Folder','[\"memo_m1\",\"g2\"]','a','a')");
  EXPECT_EQ(dirty(), (std::set<std::string>{"structure:all", "note:m1", "folder:g2", "folder:g1"}));
  clear();
  store_.exec("UPDATE memo_groups SET name='Renamed' WHERE id='g1'");
  EXPECT_EQ(dirty(), std::set<std::string>{"folder:g1"});
  clear();
  auto broken = store_.db().execute("UPDATE memo_groups SET content='not json' WHERE id='g1'");
  EXPECT_FALSE(broken.has_value());
  EXPECT_EQ(dirty(), std::set<std::string>{});
}

TEST_F(QueryIndexTriggers, InboxItemsMarkTheirMemoUnlessMemoLevelOrFast) {
  struct Case {
    const char* id;
    const char* memo;
    std::set<std::string> marks;
  };
  for (const Case& test : {Case{"memo-panel:m1", "m1", {}}, Case{"n1", "m1", {"note:m1"}}, Case{"n2", "fast", {}},
                           Case{"n3", "elsewhere", {}}}) {
    SCOPED_TRACE(test.id);
    clear();
    auto st = store_.db().prepare("INSERT INTO panel_notifications (id, memo_id, created_at) VALUES (?1, ?2, 'a')");
    ASSERT_TRUE(st.has_value());
    ASSERT_TRUE(st->bind_all(test.id, test.memo).has_value());
    ASSERT_TRUE(st->step().has_value());
    EXPECT_EQ(dirty(), test.marks);
  }
}

TEST_F(QueryIndexTriggers, SelectionLinksAndPlanDetailsMarkTheOwningMemo) {
  store_.exec(
      "INSERT INTO memos (id, content, created_at) VALUES ('m2', 'two', 'a');"
      "INSERT INTO memo_selections (id, memo_id, created_at, updated_at) VALUES ('s-a','m1','a','a'),('s-b','m2','a','a');"
      "INSERT INTO memo_plans (id, owner_memo_id, kind, created_at, updated_at) VALUES ('p1','m2','reminder','a','a');");
  clear();
  store_.exec("INSERT INTO memo_selection_connections VALUES ('s-a','s-b')");
  EXPECT_EQ(dirty(), std::set<std::string>{"note:m1"});
  clear();
  store_.exec("INSERT INTO memo_plan_alerts (plan_id, minutes_before) VALUES ('p1', 5)");
  EXPECT_EQ(dirty(), std::set<std::string>{"note:m2"});
}

}  // namespace
}  // namespace quillet::documents
