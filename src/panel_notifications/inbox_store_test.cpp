#include "panel_notifications/inbox_store.h"

#include <gtest/gtest.h>

#include "core/sqlite.h"
#include "core/text.h"
#include "core/test_support/env_guard.h"
#include "core/test_support/temp_dir.h"
#include "db/db.h"
#include "panel_notifications/inbox_time.h"
#include "panel_notifications/services.h"
#include "panel_notifications/test_inbox_database.h"

namespace quillet::panel_notifications {
namespace {

using test_support::column;
using test_support::exec;
using test_support::ms_of;

// Now, and the cut-off 72 hours earlier.
const std::int64_t kStoreNow = ms_of("2024-05-04T12:00:00Z");
constexpr const char* kCutoff = "2024-05-01T12:00:00+00:00";

class InboxMaintenance : public ::testing::Test {
 protected:
  void SetUp() override {
    InboxServices services;
    services.delete_memo_with_attachments = [this](core::Connection& c, std::string_view id) -> core::Result<void> {
      deleted_.push_back(std::string(id));
      auto st = QUILLET_TRY(c.prepare("INSERT INTO tags(name) VALUES(?1)"));
      QUILLET_TRY(st.bind_all(core::concat({"handover-", id})));
      QUILLET_TRY(st.step());
      if (id == failing_memo_) return core::fail("deletion failed");
      auto del = QUILLET_TRY(c.prepare("DELETE FROM memos WHERE id=?1"));
      QUILLET_TRY(del.bind_all(id));
      QUILLET_TRY(del.step());
      return {};
    };
    services.plan_recurrence_dates = [](std::string_view base, std::string_view from, std::string_view to,
                                        const PlanRecurrence&) {
      // Every day from the base on.
      std::vector<std::string> dates;
      if (from == to && base <= from) dates.push_back(std::string(from));
      return dates;
    };
    services_.emplace(services);
  }

  void memo(const std::string& id, const std::string& created_at, int fast, const char* completed_at) {
    exec(c_, "INSERT INTO memos(id,content,created_at,is_fast_record,memo_completed_at) VALUES('" + id + "','x','" +
                 created_at + "'," + std::to_string(fast) + "," +
                 (completed_at ? "'" + std::string(completed_at) + "'" : std::string("NULL")) + ")");
  }
  void memo_row(const std::string& memo_id, const std::string& created_at) {
    exec(c_, "INSERT INTO panel_notifications(id,memo_id,created_at) VALUES('memo-panel:" + memo_id + "','" + memo_id +
                 "','" + created_at + "')");
  }
  std::int64_t maintain() {
    auto n = run_inbox_maintenance(c_, kStoreNow);
    EXPECT_TRUE(n.has_value()) << n.error().message();
    return n.value_or(-1);
  }
  std::string ids(const std::string& table) { return column(c_, "SELECT id FROM " + table + " ORDER BY id"); }

  quillet::test_support::EnvGuard tz_{"TZ", "UTC"};
  core::Connection c_ = test_support::open_inbox_database();
  std::optional<ScopedInboxServices> services_;
  std::vector<std::string> deleted_;
  std::string failing_memo_;
};

TEST_F(InboxMaintenance, ExpiresRowsStrictlyOlderThanTheWindow) {
  memo("m1", "2024-05-04T00:00:00Z", 0, "2024-05-04T00:00:00Z");
  exec(c_,
       std::string("INSERT INTO panel_notifications(id,memo_id,report_id,created_at) VALUES") +
           "('agent-panel:old','m1','r1','2024-05-01T11:59:59.999+00:00'),"
           "('agent-panel:edge','m1','r2','" + kCutoff + "'),"
           "('agent-panel:new','m1','r3','2024-05-04T11:00:00+00:00')");
  EXPECT_EQ(maintain(), 0);
  EXPECT_EQ(ids("panel_notifications"), "agent-panel:edge,agent-panel:new");
}

TEST_F(InboxMaintenance, DropsPlanRowsWhoseOccurrenceIsGone) {
  memo("m1", "2024-05-04T00:00:00Z", 0, "2024-05-04T00:00:00Z");
  exec(c_,
       "INSERT INTO memo_plans(id,owner_memo_id,kind,due_date) VALUES"
       "('once','m1','reminder','2024-05-03T09:00:00Z'),('undated','m1','reminder',NULL),"
       "('daily','m1','reminder','2024-05-01T09:00:00Z');"
       "INSERT INTO memo_plan_recurrence(plan_id,recurrence_type) VALUES('daily','daily');"
       "INSERT INTO panel_notifications(id,memo_id,plan_id,instance_date,report_id,created_at) VALUES"
       "('r-once','m1','once','2024-05-03',NULL,'2024-05-04T00:00:00+00:00'),"
       "('r-once-space','m1','once',' 2024-05-03',NULL,'2024-05-04T00:00:00+00:00'),"
       "('r-once-other','m1','once','2024-05-02',NULL,'2024-05-04T00:00:00+00:00'),"
       "('r-once-blank','m1','once','  ',NULL,'2024-05-04T00:00:00+00:00'),"
       "('r-undated','m1','undated','2024-05-03',NULL,'2024-05-04T00:00:00+00:00'),"
       "('r-gone','m1','gone','2024-05-03',NULL,'2024-05-04T00:00:00+00:00'),"
       "('r-gone-report','m1','gone','2024-05-03','rep','2024-05-04T00:00:00+00:00'),"
       "('r-daily','m1','daily','2024-05-02',NULL,'2024-05-04T00:00:00+00:00'),"
       "('r-daily-before','m1','daily','2024-04-30',NULL,'2024-05-04T00:00:00+00:00')");
  EXPECT_EQ(maintain(), 0);
  // The stored date with a leading space survives the trimmed comparison but not the exact occurrence check;
  // a blank date is not checked at all; rows with a report are never plan rows.
  EXPECT_EQ(ids("panel_notifications"), "r-daily,r-gone-report,r-once,r-once-blank");
}

TEST_F(InboxMaintenance, CapsMemoRowsAtThreeHundred) {
  for (int i = 0; i < 301; ++i) {
    char id[16];
    std::snprintf(id, sizeof id, "m%03d", i);
    char at[40];
    std::snprintf(at, sizeof at, "2024-05-04T10:%02d:%02d+00:00", i / 60, i % 60);
    memo(id, "2024-05-04T00:00:00Z", 0, "2024-05-04T00:00:00Z");
    memo_row(id, at);
  }
  // Rows of unfinished quick recordings neither count nor go.
  memo("draft", "2024-05-04T00:00:00Z", 1, " ");
  memo_row("draft", "2024-05-02T00:00:00+00:00");

  EXPECT_EQ(maintain(), 0);
  EXPECT_EQ(column(c_, "SELECT COUNT(*) FROM panel_notifications"), "301");
  EXPECT_EQ(column(c_, "SELECT COUNT(*) FROM panel_notifications WHERE memo_id='m000'"), "0");
  EXPECT_EQ(column(c_, "SELECT COUNT(*) FROM panel_notifications WHERE memo_id='draft'"), "1");
  EXPECT_EQ(maintain(), 0);
  EXPECT_EQ(column(c_, "SELECT COUNT(*) FROM panel_notifications"), "301");
}

TEST_F(InboxMaintenance, DeletesOnlyReallyOldOrAbandonedQuickRecordings) {
  struct Case {
    const char* id;
    const char* created_at;
    int fast;
    const char* completed_at;
    bool row_expires;  // its memo row is older than the window
    bool deleted;
  };
  const Case cases[] = {
      {"unfinished-row-expired", "2024-05-03T00:00:00Z", 1, nullptr, true, true},
      {"blank-row-expired", "2024-05-03T00:00:00Z", 1, "   ", true, true},
      {"finished-row-expired", "2024-05-03T00:00:00Z", 1, "2024-05-03T00:00:00Z", true, false},
      {"ordinary-row-expired", "2024-04-01T00:00:00Z", 0, nullptr, true, false},
      {"fresh-blank-completion", "2024-05-04T00:00:00Z", 1, "   ", false, false},
      {"fresh-unfinished", "2024-05-04T00:00:00Z", 1, nullptr, false, false},
      {"old-unfinished", "2024-04-30T00:00:00Z", 1, nullptr, false, true},
      {"old-blank-completion", "2024-04-30T00:00:00Z", 1, " ", false, true},
      {"finished-long-ago", "2024-05-04T00:00:00Z", 1, "2024-04-30T00:00:00Z", false, true},
      {"finished-recently", "2024-04-01T00:00:00Z", 1, "2024-05-03T00:00:00Z", false, false},
  };
  for (const Case& c : cases) {
    memo(c.id, c.created_at, c.fast, c.completed_at);
    memo_row(c.id, c.row_expires ? "2024-05-01T00:00:00+00:00" : "2024-05-04T00:00:00+00:00");
  }
  // A plan keeps an old quick recording from the age rule.
  memo("planned", "2024-04-01T00:00:00Z", 1, "2024-04-01T00:00:00Z");
  exec(c_, "INSERT INTO memo_plans(id,owner_memo_id,kind,due_date) VALUES('p','planned','reminder',NULL)");

  std::int64_t expected = 0;
  for (const Case& c : cases) expected += c.deleted ? 1 : 0;
  EXPECT_EQ(maintain(), expected);
  std::string remaining = ids("memos");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    bool gone = remaining.find(c.id) == std::string::npos;
    EXPECT_EQ(gone, c.deleted);
    EXPECT_EQ(std::count(deleted_.begin(), deleted_.end(), c.id), c.deleted ? 1 : 0);
  }
  EXPECT_NE(remaining.find("planned"), std::string::npos);
  // Rows of deleted memos went with them (delete trigger); rows of kept memos whose row expired are gone too.
  EXPECT_EQ(column(c_, "SELECT COUNT(*) FROM panel_notifications WHERE memo_id='finished-row-expired'"), "0");
}

TEST_F(InboxMaintenance, AFailedDeletionIsUndoneAndNotCounted) {
  memo("abandoned", "2024-05-03T00:00:00Z", 1, nullptr);
  memo_row("abandoned", "2024-05-01T00:00:00+00:00");
  memo("old", "2024-04-30T00:00:00Z", 1, nullptr);
  memo("older", "2024-04-29T00:00:00Z", 1, nullptr);
  failing_memo_ = "old";
  EXPECT_EQ(maintain(), 2);
  EXPECT_EQ(ids("memos"), "old");
  // The failed deletion's hand-over was rolled back with its savepoint; the others stay.
  EXPECT_EQ(column(c_, "SELECT name FROM tags ORDER BY name"), "handover-abandoned,handover-older");

  // The same inside a caller's transaction.
  exec(c_, "BEGIN");
  EXPECT_EQ(maintain(), 0);
  exec(c_, "COMMIT");
  EXPECT_EQ(ids("memos"), "old");
}

TEST_F(InboxMaintenance, DiscardFindsAMemoByIdBeforeItsSession) {
  memo("m1", "2024-05-04T00:00:00Z", 1, nullptr);
  memo("m2", "2024-05-04T00:00:00Z", 1, " ");
  memo("m3", "2024-05-04T00:00:00Z", 1, "2024-05-04T00:00:00Z");
  memo("m4", "2024-05-04T00:00:00Z", 0, nullptr);
  exec(c_, "UPDATE memos SET pipeline_session_id='s-'||id; UPDATE memos SET pipeline_session_id='m1' WHERE id='m2'");
  struct Case {
    const char* key;
    std::optional<std::string> discarded;
  };
  const Case cases[] = {
      {"m1", "m1"},         // the id wins over m2's session id "m1"
      {"m1", "m2"},         // m1 is gone now: the session id finds m2
      {"s-m3", std::nullopt},  // finished
      {"m4", std::nullopt},    // not a quick recording
      {"nothing", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    auto out = discard_unfinished_quick_recording(c_, c.key);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, c.discarded);
  }
  EXPECT_EQ(ids("memos"), "m3,m4");
  // The id-only form never follows a session id.
  memo("m5", "2024-05-04T00:00:00Z", 1, nullptr);
  exec(c_, "UPDATE memos SET pipeline_session_id='gone' WHERE id='m5'");
  EXPECT_EQ(*discard_unfinished_quick_recording_by_id(c_, "gone"), std::nullopt);
  EXPECT_EQ(ids("memos"), "m3,m4,m5");
}

TEST(MemoInboxRow, ArrivesUnreadOnlyForAgentAndFileSources) {
  quillet::test_support::EnvGuard tz("TZ", "UTC");
  ScopedInboxServices services{InboxServices{}};
  core::Connection c = test_support::open_inbox_database();
  const std::string now = *format_inbox_time(inbox_now_ms());
  struct Case {
    const char* memo;
    std::optional<std::string> source;
    bool unread;
  };
  const Case cases[] = {
      {"a", "agent", true}, {"f", "file", true},       {"A", "Agent", false},
      {"s", " agent", false}, {"r", "recording", false}, {"n", std::nullopt, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.memo);
    exec(c, std::string("INSERT INTO memos(id,content,created_at) VALUES('") + k.memo + "','x','" + now + "')");
    ASSERT_TRUE(upsert_memo_inbox_row(c, k.memo, now, k.source).has_value());
    EXPECT_EQ(column(c, std::string("SELECT COALESCE(viewed_at,'unread') FROM panel_notifications WHERE id="
                                    "'memo-panel:") + k.memo + "'"),
              k.unread ? "unread" : now);
  }
  // The maintenance ran after each write: a row of a memo that does not exist is gone at once.
  ASSERT_TRUE(upsert_memo_inbox_row(c, "ghost", now, std::nullopt).has_value());
  EXPECT_EQ(column(c, "SELECT COUNT(*) FROM panel_notifications WHERE memo_id='ghost'"), "0");
}

TEST(MemoInboxRow, AFailingMaintenanceIsReportedAfterTheRowWasWritten) {
  ScopedInboxServices services{InboxServices{}};
  core::Connection c = test_support::open_inbox_database();
  exec(c, "DROP TABLE memo_plan_recurrence");
  PanelNotificationRow row;
  row.id = "agent-panel:r";
  row.memo_id = "m";
  row.report_id = "r";
  row.created_at = *format_inbox_time(inbox_now_ms());
  auto written = upsert_inbox_row(c, row);
  ASSERT_FALSE(written.has_value());
  EXPECT_NE(written.error().message().find("memo_plan_recurrence"), std::string::npos) << written.error().message();
  EXPECT_EQ(column(c, "SELECT id FROM panel_notifications"), "agent-panel:r");
}

TEST(MemoInboxRow, TheLockedFormPassesTheStorageGate) {
  ScopedInboxServices services{InboxServices{}};
  quillet::test_support::TempDir dir("inbox-store");
  db::AppDatabase database;
  ASSERT_TRUE(database.init(dir.path(), &test_support::create_inbox_schema).has_value());
  EXPECT_EQ(upsert_memo_inbox_row_locked(database, "m", "t", std::nullopt).error().message(), db::kStorageBlocked);
  std::string trace;
  database.set_document_store_hooks(db::DocumentStoreHooks{
      [] { return true; },
      [&](core::Connection&) -> core::Result<void> {
        trace += "replay,";
        return {};
      },
      [&](core::Connection&) -> core::Result<void> {
        trace += "commit,";
        return core::fail("commit failed");
      }});
  EXPECT_EQ(upsert_memo_inbox_row_locked(database, "m", "t", std::nullopt).error().message(), "commit failed");
  EXPECT_EQ(trace, "replay,commit,");
}

}  // namespace
}  // namespace quillet::panel_notifications
