#include "panel_notifications/upsert.h"

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/test_support/env_guard.h"
#include "core/test_support/temp_dir.h"
#include "db/db.h"
#include "panel_notifications/inbox_time.h"
#include "panel_notifications/services.h"
#include "panel_notifications/test_inbox_database.h"

namespace quillet::panel_notifications {
namespace {

namespace fs = std::filesystem;
using Opt = std::optional<std::string>;

core::Result<void> no_schema(core::Connection&) { return {}; }

// The current time less `hours`, written as the inbox writes times; the housekeeping expires rows from 72 hours.
std::string hours_ago(std::int64_t hours) { return *format_inbox_time(inbox_now_ms() - hours * 3'600'000); }

// The stored columns of one row, in table order after id.
struct Stored {
  std::string memo_id;
  Opt report_id, plan_id, instance_date;
  std::string created_at;
  Opt viewed_at, failed_at, error_message, dismissed_at;
  bool operator==(const Stored&) const = default;
};

class PanelNotificationUpsert : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(database_.init(data_, &test_support::create_inbox_schema).has_value());
    install_hooks(database_);
    // The memo and the one-off reminder (due on the rows' occurrence date) that the rows name, so that the
    // housekeeping after each write keeps them.
    run_sql("INSERT INTO memos(id,content,created_at) VALUES('m1','x','" + hours_ago(1) + "')");
    run_sql("INSERT INTO memo_plans(id,owner_memo_id,kind,due_date) "
            "VALUES('p1','m1','reminder','2025-01-01T12:00:00Z')");
  }

  void run_sql(const std::string& sql) {
    ASSERT_TRUE(database_
                    .with_connection([&](core::Connection& c) -> core::Result<void> {
                      test_support::exec(c, sql);
                      return {};
                    })
                    .has_value());
  }
  // The ids of the stored rows, in order, joined by ",".
  std::string ids() {
    return *database_.with_connection([](core::Connection& c) -> core::Result<std::string> {
      return test_support::column(c, "SELECT id FROM panel_notifications ORDER BY id");
    });
  }

  void install_hooks(db::AppDatabase& database) {
    database.set_document_store_hooks(db::DocumentStoreHooks{
        [this] { return ready_; },
        [this](core::Connection&) -> core::Result<void> {
          trace_ += "replay,";
          if (replay_fails_) return core::fail("replay failed");
          return {};
        },
        [this](core::Connection&) -> core::Result<void> {
          trace_ += "commit,";
          if (commit_fails_) return core::fail("commit failed");
          return {};
        }});
  }

  static PanelNotificationRow row(std::string created_at) {
    PanelNotificationRow r;
    r.id = "reminder-panel:[\"p1\",\"2025-01-01\"]";
    r.memo_id = "m1";
    r.plan_id = "p1";
    r.instance_date = "2025-01-01";
    r.created_at = std::move(created_at);
    return r;
  }
  core::Result<void> upsert(PanelNotificationRow r) { return upsert_panel_notification(database_, std::move(r)); }

  std::optional<Stored> stored(const std::string& id) {
    auto read = database_.with_connection([&](core::Connection& c) -> core::Result<std::optional<Stored>> {
      auto st = QUILLET_TRY(c.prepare(
          "SELECT memo_id, report_id, plan_id, instance_date, created_at, viewed_at, failed_at, error_message, "
          "dismissed_at FROM panel_notifications WHERE id = ?1"));
      QUILLET_TRY(st.bind_all(id));
      return st.query_one([](const core::Statement& s) {
        auto opt = [&](int k) -> Opt { return s.is_null(k) ? Opt{} : Opt{s.column_text(k)}; };
        return Stored{s.column_text(0), opt(1), opt(2), opt(3), s.column_text(4), opt(5), opt(6), opt(7), opt(8)};
      });
    });
    EXPECT_TRUE(read.has_value());
    return read ? *read : std::nullopt;
  }
  std::int64_t row_count() {
    return *database_.with_connection([](core::Connection& c) -> core::Result<std::int64_t> {
      auto st = QUILLET_TRY(c.prepare("SELECT COUNT(*) FROM panel_notifications"));
      auto n = QUILLET_TRY(st.query_one([](const core::Statement& s) { return s.column_int64(0); }));
      return n.value_or(-1);
    });
  }

  quillet::test_support::EnvGuard tz_{"TZ", "UTC"};
  ScopedInboxServices services_{InboxServices{}};
  quillet::test_support::TempDir dir_{"inbox"};
  const fs::path data_ = dir_.path();
  db::AppDatabase database_;
  bool ready_ = true;
  bool replay_fails_ = false;
  bool commit_fails_ = false;
  std::string trace_;
};

TEST_F(PanelNotificationUpsert, InsertsAllNineValues) {
  const std::string created_at = hours_ago(2);
  PanelNotificationRow r = row(created_at);
  r.id = "n1";
  r.report_id = "rep";
  r.viewed_at = "v";
  r.failed_at = "f";
  r.error_message = "Failed to execute the report";
  ASSERT_TRUE(upsert(r).has_value());
  EXPECT_EQ(trace_, "replay,commit,");
  EXPECT_EQ(stored("n1"), (Stored{"m1", "rep", "p1", "2025-01-01", created_at, "v", "f",
                                  "Failed to execute the report", std::nullopt}));
}

TEST_F(PanelNotificationUpsert, MergesIntoTheStoredRow) {
  const std::string id = row("").id;
  const std::string early = hours_ago(3), middle = hours_ago(2), late = hours_ago(1);
  ASSERT_TRUE(upsert(row(middle)).has_value());
  EXPECT_EQ(stored(id)->viewed_at, std::nullopt);

  // A later created_at wins, an earlier one does not.
  ASSERT_TRUE(upsert(row(late)).has_value());
  ASSERT_TRUE(upsert(row(early)).has_value());
  EXPECT_EQ(stored(id)->created_at, late);

  // The first viewed_at is kept for good.
  PanelNotificationRow viewed = row(early);
  viewed.viewed_at = "first";
  ASSERT_TRUE(upsert(viewed).has_value());
  viewed.viewed_at = "second";
  ASSERT_TRUE(upsert(viewed).has_value());
  ASSERT_TRUE(upsert(row(early)).has_value());
  EXPECT_EQ(stored(id)->viewed_at, "first");

  // A failure is kept until another one replaces it.
  PanelNotificationRow failed = row(early);
  failed.failed_at = "f1";
  failed.error_message = "e1";
  ASSERT_TRUE(upsert(failed).has_value());
  ASSERT_TRUE(upsert(row(early)).has_value());
  EXPECT_EQ(stored(id)->failed_at, "f1");
  EXPECT_EQ(stored(id)->error_message, "e1");
  failed.failed_at = "f2";
  failed.error_message = "e2";
  ASSERT_TRUE(upsert(failed).has_value());
  EXPECT_EQ(stored(id)->failed_at, "f2");
  EXPECT_EQ(stored(id)->error_message, "e2");

  // Dismissal, memo, plan, report and occurrence never change.
  ASSERT_TRUE(database_
                  .with_connection([&](core::Connection& c) -> core::Result<void> {
                    auto st = QUILLET_TRY(c.prepare("UPDATE panel_notifications SET dismissed_at = 'd' WHERE id = ?1"));
                    QUILLET_TRY(st.bind_all(id));
                    QUILLET_TRY(st.step());
                    return {};
                  })
                  .has_value());
  PanelNotificationRow other = row(early);
  other.memo_id = "m2";
  other.plan_id = "p2";
  other.report_id = "r2";
  other.instance_date = "2026-01-01";
  ASSERT_TRUE(upsert(other).has_value());
  EXPECT_EQ(stored(id), (Stored{"m1", std::nullopt, "p1", "2025-01-01", late, "first", "f2", "e2", "d"}));
  EXPECT_EQ(row_count(), 1);
}

TEST_F(PanelNotificationUpsert, GatesComeFirst) {
  const std::string t = hours_ago(1);
  ready_ = false;
  auto blocked = upsert(row(t));
  ASSERT_FALSE(blocked.has_value());
  EXPECT_EQ(blocked.error().message(), db::kStorageBlocked);
  EXPECT_EQ(trace_, "");
  ready_ = true;

  replay_fails_ = true;
  EXPECT_EQ(upsert(row(t)).error().message(), "replay failed");
  EXPECT_EQ(trace_, "replay,");
  replay_fails_ = false;
  EXPECT_EQ(row_count(), 0);

  // A commit failure replaces the outcome; the row itself was written in autocommit mode.
  trace_.clear();
  commit_fails_ = true;
  EXPECT_EQ(upsert(row(t)).error().message(), "commit failed");
  EXPECT_EQ(trace_, "replay,commit,");
  EXPECT_EQ(row_count(), 1);

  db::AppDatabase closed;
  install_hooks(closed);
  EXPECT_EQ(upsert_panel_notification(closed, row(t)).error().message(), db::kNotInitialized);
}

TEST_F(PanelNotificationUpsert, StatementFailureStillCommits) {
  const std::string t = hours_ago(1);
  db::AppDatabase without_table;
  ASSERT_TRUE(without_table.init(data_ / "other", &no_schema).has_value());
  install_hooks(without_table);
  auto failed = upsert_panel_notification(without_table, row(t));
  ASSERT_FALSE(failed.has_value());
  EXPECT_NE(failed.error().message().find("no such table"), std::string::npos) << failed.error().message();
  EXPECT_EQ(trace_, "replay,commit,");

  // When the commit fails too, the caller gets the commit's error.
  trace_.clear();
  commit_fails_ = true;
  EXPECT_EQ(upsert_panel_notification(without_table, row(t)).error().message(), "commit failed");
  EXPECT_EQ(trace_, "replay,commit,");
}

TEST_F(PanelNotificationUpsert, HousekeepingFollowsTheWrite) {
  run_sql("INSERT INTO memos(id,content,created_at) VALUES('m2','x','" + hours_ago(100) + "')");
  run_sql("INSERT INTO panel_notifications(id,memo_id,report_id,created_at) VALUES('agent-panel:expired','m2','r1','" +
          hours_ago(73) + "'),('agent-panel:recent','m2','r2','" + hours_ago(71) + "')");
  ASSERT_TRUE(upsert(row(hours_ago(1))).has_value());
  // Only the other memo's row from beyond the 72-hour window went.
  EXPECT_EQ(ids(), "agent-panel:recent," + row("").id);
  EXPECT_EQ(trace_, "replay,commit,");
}

TEST_F(PanelNotificationUpsert, FailingHousekeepingIsTheOutcomeAfterTheWrite) {
  // The housekeeping expires old rows first, then fails on the missing recurrence table.
  run_sql("DROP TABLE memo_plan_recurrence");
  struct Case {
    const char* name;
    bool commit_fails;
    const char* error;
  };
  const Case cases[] = {
      {"the housekeeping's error", false, "memo_plan_recurrence"},
      {"a failing commit replaces it", true, "commit failed"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    run_sql("INSERT INTO panel_notifications(id,memo_id,report_id,created_at) VALUES('agent-panel:expired','m1','r','" +
            hours_ago(73) + "')");
    trace_.clear();
    commit_fails_ = k.commit_fails;
    PanelNotificationRow r = row(hours_ago(1));
    r.id = k.name;
    auto failed = upsert(r);
    ASSERT_FALSE(failed.has_value());
    EXPECT_NE(failed.error().message().find(k.error), std::string::npos) << failed.error().message();
    EXPECT_EQ(trace_, "replay,commit,");
    // The row stays written, and the expiry that ran before the failing step stays done.
    EXPECT_TRUE(stored(k.name).has_value());
    EXPECT_FALSE(stored("agent-panel:expired").has_value());
  }
}

}  // namespace
}  // namespace quillet::panel_notifications
