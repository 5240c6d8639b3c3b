#include "panel_notifications/feed.h"

#include <unistd.h>

#include <cstdlib>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/api_error.h"
#include "core/log.h"
#include "core/test_support/env_guard.h"
#include "core/test_support/temp_dir.h"
#include "db/db.h"
#include "panel_notifications/inbox_time.h"
#include "panel_notifications/services.h"
#include "panel_notifications/test_inbox_database.h"

namespace quillet::panel_notifications {
namespace {

using test_support::exec;
using test_support::ms_of;

const std::int64_t kFeedNow = ms_of("2024-05-04T12:00:00Z");

class InboxFeed : public ::testing::Test {
 protected:
  void memo(const std::string& id, const std::string& extra_columns = "", const std::string& extra_values = "") {
    exec(c_, "INSERT INTO memos(id,content,created_at" + extra_columns + ") VALUES('" + id + "','Body of " + id +
                 "','2024-05-04T00:00:00Z'" + extra_values + ")");
  }
  void row(const std::string& id, const std::string& memo_id, const std::string& created_at,
           const std::string& columns = "", const std::string& values = "") {
    exec(c_, "INSERT INTO panel_notifications(id,memo_id,created_at" + columns + ") VALUES('" + id + "','" + memo_id +
                 "','" + created_at + "'" + values + ")");
  }
  std::vector<InboxFeedItem> feed(std::int64_t now = kFeedNow) {
    auto items = build_inbox_feed(c_, now);
    EXPECT_TRUE(items.has_value()) << items.error().message();
    return items.value_or(std::vector<InboxFeedItem>{});
  }
  static std::string keys(const std::vector<InboxFeedItem>& items) {
    std::string out;
    for (const auto& item : items) out += (out.empty() ? "" : " ") + item.notification_id;
    return out;
  }

  quillet::test_support::EnvGuard tz_{"TZ", "UTC"};
  ScopedInboxServices services_{test_support::content_checksum_services()};
  core::Connection c_ = test_support::open_inbox_database();
};

TEST_F(InboxFeed, EmptyInboxGivesNoItems) { EXPECT_TRUE(feed().empty()); }

TEST_F(InboxFeed, GroupsReminderRowsOfOneOccurrence) {
  memo("m1");
  exec(c_, "INSERT INTO memo_plans(id,owner_memo_id,kind,due_date) VALUES('p1','m1','reminder','2024-05-04T09:00:00Z')");
  const std::string key = reminder_inbox_identity("p1", " 2024-05-04 ");
  EXPECT_EQ(key, R"(reminder-panel:["p1","2024-05-04"])");
  row("a", "m1", "2024-05-04T08:30:00Z", ",plan_id,instance_date", ",'p1','2024-05-04'");
  row("b", "m1", "2024-05-04T08:55:00+00:00", ",plan_id,instance_date", ",'p1',' 2024-05-04'");
  std::vector<InboxFeedItem> items = feed();
  ASSERT_EQ(items.size(), 1u);
  const InboxFeedItem& item = items[0];
  EXPECT_EQ(item.notification_id, key);
  EXPECT_EQ(item.kind, InboxItemKind::reminder);
  EXPECT_EQ(item.rows.size(), 2u);
  EXPECT_EQ(item.created_at, "2024-05-04T08:55:00+00:00");
  EXPECT_EQ(item.instance_date, " 2024-05-04");  // from the primary row, as stored
  EXPECT_EQ(item.title, "Body of m1");
  EXPECT_EQ(item.source, "manual");
  EXPECT_TRUE(item.unread);
  EXPECT_EQ(item.lifecycle, InboxOwnerLifecycle::saved);
  EXPECT_EQ(item.valid_until_ms, ms_of("2024-05-07T08:55:00Z"));
  EXPECT_TRUE(item.revision.starts_with("notification:"));
  EXPECT_EQ(item.revision.size(), 13u + 64u);

  // A different local due date drops a one-off reminder.
  exec(c_, "UPDATE memo_plans SET due_date='2024-05-05T09:00:00Z'");
  EXPECT_TRUE(feed().empty());
}

TEST_F(InboxFeed, AgentItemsFollowTheirReport) {
  memo("m1");
  memo("m2");
  exec(c_,
       "INSERT INTO agent_reports(id,session_id,status,created_at,updated_at,memo_id) VALUES"
       "('r1','s','completed','2024-05-04T01:00:00Z','2024-05-04T10:00:00Z','m1'),"
       "('r2','s','failed','2024-05-04T01:00:00Z','2024-05-04T09:00:00Z','m1'),"
       "('r3','s','active','2024-05-04T01:00:00Z','2024-05-04T09:00:00Z','m1'),"
       "('r4','s','completed','2024-05-04T01:00:00Z','2024-05-04T09:00:00Z','m2')");
  for (const char* r : {"r1", "r2", "r3", "r4"}) {
    row(std::string("agent-panel:") + r, "m1", "2024-05-04T02:00:00Z", ",report_id", std::string(",'") + r + "'");
  }
  row("agent-panel:r1b", "m1", "2024-05-04T03:00:00Z", ",report_id", ",'r1'");
  std::vector<InboxFeedItem> items = feed();
  // Active reports and reports of another memo show nothing; the event time is the report's update time.
  EXPECT_EQ(keys(items), "agent-panel:r1 agent-panel:r2");
  EXPECT_EQ(items[0].rows.size(), 2u);
  EXPECT_EQ(items[0].created_at, "2024-05-04T10:00:00+00:00");
  EXPECT_EQ(items[0].kind, InboxItemKind::agent);

  // The report's content is part of the revision; viewing it makes the item read.
  const std::string before = items[0].revision;
  exec(c_, "UPDATE agent_reports SET is_viewed=1 WHERE id='r1'");
  items = feed();
  EXPECT_NE(items[0].revision, before);
  EXPECT_FALSE(items[0].unread);
}

TEST_F(InboxFeed, DropsEventsOnceTheWindowHasPassed) {
  memo("m1");
  exec(c_, "INSERT INTO memo_plans(id,owner_memo_id,kind,due_date) VALUES('p1','m1','agent','2024-05-01T00:00:00Z')");
  row("failed-1", "m1", "2024-05-04T00:00:00Z", ",plan_id,failed_at,error_message",
      ",'p1','2024-05-01T12:00:00Z','It failed'");
  const std::int64_t event = ms_of("2024-05-01T12:00:00Z");
  EXPECT_EQ(keys(feed(event + kInboxWindowMs - 1)), "failed-1");
  EXPECT_TRUE(feed(event + kInboxWindowMs).empty());
  std::vector<InboxFeedItem> items = feed(event + 1);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].kind, InboxItemKind::agent);
  EXPECT_EQ(items[0].error_message, "It failed");
}

TEST_F(InboxFeed, QuickRecordingsShowAsDraftsWhileFresh) {
  memo("fresh", ",is_fast_record,source_type", ",1,'recording'");
  memo("old", ",is_fast_record,created_at", ",1,'2024-05-01T12:00:00Z'");
  exec(c_, "UPDATE memos SET created_at='2024-05-01T12:00:00Z' WHERE id='old'");
  memo("viewed", ",is_fast_record,is_viewed", ",1,1");
  exec(c_,
       "INSERT INTO memo_plans(id,owner_memo_id,kind,due_date) VALUES('pf','fresh','reminder','2024-05-04T09:00:00Z'),"
       "('po','old','reminder','2024-05-04T09:00:00Z')");
  row("rf", "fresh", "2024-05-04T09:00:00Z", ",plan_id,instance_date", ",'pf','2024-05-04'");
  row("ro", "old", "2024-05-04T09:00:00Z", ",plan_id,instance_date", ",'po','2024-05-04'");
  std::vector<InboxFeedItem> items = feed();
  // The old quick recording hides every item of its memo; the fresh one shows only its draft item.
  EXPECT_EQ(keys(items), "memo-panel:fresh memo-panel:viewed");
  for (const auto& item : items) {
    SCOPED_TRACE(item.notification_id);
    EXPECT_EQ(item.kind, InboxItemKind::draft);
    EXPECT_EQ(item.lifecycle, InboxOwnerLifecycle::draft);
    EXPECT_FALSE(item.unread);  // a fresh recording, and a viewed memo
    EXPECT_EQ(item.valid_until_ms, ms_of("2024-05-07T00:00:00Z"));
    ASSERT_EQ(item.rows.size(), 1u);
  }
  EXPECT_EQ(items[1].rows[0].viewed_at, "2024-05-04T00:00:00Z");

  // A stored memo row, even a dismissed one, ends the derived row.
  row("memo-panel:viewed", "viewed", "2024-05-04T00:00:00Z", ",dismissed_at", ",'x'");
  EXPECT_EQ(keys(feed()), "memo-panel:fresh");
}

TEST_F(InboxFeed, MemoItemsNeedTextOrAnAgentSource) {
  memo("plain");
  memo("agent", ",source_type,title", ",'agent','  '");
  memo("blank");
  memo("failed", ",error_message", ",'bad'");
  exec(c_, "UPDATE memos SET content=' ' WHERE id IN ('agent','blank')");
  exec(c_, "UPDATE memos SET content='one two  three\u3000four five six seven eight nine ten eleven twelve thirteen',"
           "title='' WHERE id='plain'");
  for (const char* m : {"plain", "agent", "blank", "failed"}) {
    row(std::string("memo-panel:") + m, m, "2024-05-04T08:00:00Z");
  }
  row("loose", "plain", "2024-05-04T08:00:00Z");  // no report, failure, memo id or plan: ignored
  std::vector<InboxFeedItem> items = feed();
  EXPECT_EQ(keys(items), "memo-panel:agent memo-panel:plain");
  EXPECT_EQ(items[0].title, "");
  EXPECT_EQ(items[0].source, "agent");
  EXPECT_EQ(items[1].title, "one two three four five six seven eight nine ten eleven twelve");
}

TEST_F(InboxFeed, OrdersByEventTimeThenIdentity) {
  for (const char* m : {"b", "a", "c"}) memo(m);
  row("memo-panel:b", "b", "2024-05-04T08:00:00Z");
  row("memo-panel:a", "a", "2024-05-04T08:00:00.000+00:00");
  row("memo-panel:c", "c", "2024-05-04T09:00:00Z");
  EXPECT_EQ(keys(feed()), "memo-panel:c memo-panel:a memo-panel:b");
}

TEST_F(InboxFeed, RevisionFollowsRowsAndDocument) {
  memo("m1");
  row("memo-panel:m1", "m1", "2024-05-04T08:00:00Z");
  const std::string first = feed()[0].revision;
  EXPECT_EQ(feed()[0].revision, first);
  exec(c_, "UPDATE memos SET content='edited' WHERE id='m1'");
  const std::string edited = feed()[0].revision;
  EXPECT_NE(edited, first);
  exec(c_, "UPDATE panel_notifications SET viewed_at='v'");
  EXPECT_NE(feed()[0].revision, edited);
}

TEST_F(InboxFeed, RefusesWhatItCannotShow) {
  memo("m1");
  memo("m2");
  struct Case {
    const char* name;
    const char* sql;
    const char* message;
  };
  const Case cases[] = {
      {"rows of one group name two memos",
       "INSERT INTO panel_notifications(id,memo_id,report_id,created_at) VALUES('x1','m1','r','2024-05-04T08:00:00Z'),"
       "('x2','m2','r','2024-05-04T08:00:00Z')",
       "ValidationFailed: Notification ownership is inconsistent"},
      {"no document revision", "INSERT INTO memos(id,content,created_at) VALUES('nodoc','x','2024-05-04T00:00:00Z');"
                               "INSERT INTO panel_notifications(id,memo_id,created_at) VALUES('memo-panel:nodoc',"
                               "'nodoc','2024-05-04T08:00:00Z')",
       "Memo projection missing"},
  };
  InboxServices services = test_support::content_checksum_services();
  auto checksum = services.note_document_checksum;
  services.note_document_checksum = [checksum](core::Connection& c, std::string_view id) {
    return id == "nodoc" ? core::Result<std::optional<std::string>>(std::nullopt) : checksum(c, id);
  };
  ScopedInboxServices installed(services);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    exec(c_, "SAVEPOINT refusal");
    exec(c_, k.sql);
    auto items = build_inbox_feed(c_, kFeedNow);
    ASSERT_FALSE(items.has_value());
    EXPECT_EQ(items.error().message(), k.message);
    exec(c_, "ROLLBACK TO refusal; RELEASE refusal");
  }
  EXPECT_EQ(build_inbox_feed(c_, std::numeric_limits<std::int64_t>::min()).error().message(), "Invalid inbox time");
  // A primary row whose time does not parse: the date-time reader's error.
  exec(c_, "INSERT INTO panel_notifications(id,memo_id,created_at) VALUES('memo-panel:m1','m1','yesterday')");
  EXPECT_FALSE(build_inbox_feed(c_, kFeedNow).has_value());
}

TEST_F(InboxFeed, LogsTheKeyOfAGroupThatCannotBeShown) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  row("x1", "m1", "2024-05-04T08:00:00Z", ",report_id", ",'r'");
  row("x2", "m2", "2024-05-04T08:00:00Z", ",report_id", ",'r'");
  EXPECT_EXIT(
      {
        setenv("NO_COLOR", "1", 1);
        unsetenv("RUST_LOG");
        dup2(STDERR_FILENO, STDOUT_FILENO);
        core::log::init_logging();
        std::exit(build_inbox_feed(c_, kFeedNow).has_value() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0),
      "WARN quillet::panel_notifications: Inbox item cannot be shown: ValidationFailed: Notification ownership is "
      "inconsistent notification_id=agent-panel:r");
}

TEST_F(InboxFeed, WritesRowsAndReportsInTheirFixedForms) {
  PanelNotificationRow r;
  r.id = "memo-panel:m";
  r.memo_id = "m";
  r.created_at = "t";
  r.error_message = "e\n\"";
  EXPECT_EQ(inbox_rows_front_end_json({r}),
            R"([{"id":"memo-panel:m","memoId":"m","planId":null,"reportId":null,"instanceDate":null,"createdAt":"t",)"
            R"("viewedAt":null,"failedAt":null,"errorMessage":"e\n\""}])");
  InboxFeedItem item;
  item.notification_id = "n";
  item.revision = "rev";
  item.lifecycle = InboxOwnerLifecycle::draft;
  PanelNotificationRow stamped = stamp_inbox_row(item, r);
  EXPECT_EQ(inbox_rows_front_end_json({stamped}),
            R"([{"id":"memo-panel:m","memoId":"m","planId":null,"reportId":null,"instanceDate":null,"createdAt":"t",)"
            R"("viewedAt":null,"failedAt":null,"errorMessage":"e\n\"","inboxItemId":"n","repositoryRevision":"rev",)"
            R"("ownerLifecycle":"draft"}])");
  EXPECT_EQ(inbox_rows_to_json({stamped}).dump(),
            R"([{"createdAt":"t","errorMessage":"e\n\"","failedAt":null,"id":"memo-panel:m","inboxItemId":"n",)"
            R"("instanceDate":null,"memoId":"m","ownerLifecycle":"draft","planId":null,"reportId":null,)"
            R"("repositoryRevision":"rev","viewedAt":null}])");

  AgentReport report;
  report.id = "r";
  report.session_id = "s";
  report.status = AgentReportStatus::failed;
  report.created_at = "c";
  report.updated_at = "u";
  report.is_viewed = true;
  report.memo_id = "m";
  EXPECT_EQ(write_agent_report_json(report),
            R"({"id":"r","sessionId":"s","status":"failed","createdAt":"c","updatedAt":"u","isDeferred":false,)"
            R"("isViewed":true,"errorMessage":null,"userRequest":null,"memoId":"m","planId":null,)"
            R"("instanceDate":null,"contextJson":null})");
  exec(c_, "INSERT INTO agent_reports(id,session_id,status,created_at,updated_at) VALUES('bad','s','paused','c','u')");
  EXPECT_FALSE(load_agent_report(c_, "bad").has_value());
  EXPECT_FALSE(load_agent_report(c_, "none")->has_value());
}

TEST(InboxTime, ReadsAndWritesTheInboxForms) {
  struct Case {
    const char* text;
    std::int64_t ms;
  };
  const Case cases[] = {{"1970-01-01T00:00:01.2399Z", 1239},
                        {"1970-01-01t00:00:00+01:00", -3'600'000},
                        {"1970-01-01 00:00:00.5-00:30", 1'800'500},
                        {"1969-12-31T23:59:59.999Z", -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    EXPECT_EQ(parse_rfc3339_millis(k.text).value_or(0), k.ms);
  }
  EXPECT_FALSE(parse_rfc3339_millis("2024-05-01").has_value());
  EXPECT_EQ(format_inbox_time(0), "1970-01-01T00:00:00+00:00");
  EXPECT_EQ(format_inbox_time(1239), "1970-01-01T00:00:01.239+00:00");
  EXPECT_EQ(format_inbox_time(std::numeric_limits<std::int64_t>::max()), std::nullopt);
  EXPECT_EQ(saturating_add(std::numeric_limits<std::int64_t>::max() - 1, kInboxWindowMs),
            std::numeric_limits<std::int64_t>::max());
}

TEST(CachedInboxSnapshot, RebuildsOnChangeOrExpiry) {
  quillet::test_support::EnvGuard tz("TZ", "UTC");
  ScopedInboxServices services(test_support::content_checksum_services());
  quillet::test_support::TempDir dir("inbox-cache");
  db::AppDatabase database;
  ASSERT_TRUE(database.init(dir.path(), &test_support::create_inbox_schema).has_value());
  auto done = database.with_connection([](core::Connection& c) -> core::Result<void> {
    exec(c, "INSERT INTO memos(id,content,created_at) VALUES('m','x','2024-05-04T00:00:00Z');"
            "INSERT INTO panel_notifications(id,memo_id,created_at) VALUES('memo-panel:m','m','2024-05-04T08:00:00Z')");
    auto first = QUILLET_TRY(cached_inbox_snapshot(c, kFeedNow));
    EXPECT_EQ(first->size(), 1u);
    // Same data, same window: the same list.
    EXPECT_EQ(QUILLET_TRY(cached_inbox_snapshot(c, kFeedNow + 1)), first);
    // The item's end: built anew, and now empty.
    EXPECT_TRUE(QUILLET_TRY(cached_inbox_snapshot(c, ms_of("2024-05-07T08:00:00Z")))->empty());
    // A change of the database: built anew.
    auto again = QUILLET_TRY(cached_inbox_snapshot(c, kFeedNow));
    exec(c, "UPDATE panel_notifications SET viewed_at='v'");
    auto changed = QUILLET_TRY(cached_inbox_snapshot(c, kFeedNow));
    EXPECT_NE(changed, again);
    EXPECT_FALSE((*changed)[0].unread);
    return {};
  });
  EXPECT_TRUE(done.has_value());
}

}  // namespace
}  // namespace quillet::panel_notifications
