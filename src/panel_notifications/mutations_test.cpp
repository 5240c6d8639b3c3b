#include "panel_notifications/mutations.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/api_error.h"
#include "core/test_support/env_guard.h"
#include "panel_notifications/inbox_time.h"
#include "panel_notifications/services.h"
#include "panel_notifications/test_inbox_database.h"

namespace quillet::panel_notifications {
namespace {

using test_support::column;
using test_support::exec;
using test_support::ms_of;

const std::int64_t kMutationNow = ms_of("2024-05-04T12:00:00Z");

class InboxMutation : public ::testing::Test {
 protected:
  void SetUp() override {
    exec(c_,
         "INSERT INTO memos(id,content,created_at,is_fast_record) VALUES"
         "('saved','Saved text','2024-05-04T00:00:00Z',0),('draft','Draft text','2024-05-04T01:00:00Z',1),"
         "('other','Other','2024-05-04T00:00:00Z',0);"
         "INSERT INTO memo_plans(id,owner_memo_id,kind,due_date) VALUES('p','saved','reminder','2024-05-04T09:00:00Z');"
         "INSERT INTO agent_reports(id,session_id,status,created_at,updated_at,memo_id) VALUES"
         "('r','s','completed','2024-05-04T02:00:00Z','2024-05-04T03:00:00Z','saved');"
         "INSERT INTO panel_notifications(id,memo_id,plan_id,instance_date,report_id,created_at) VALUES"
         "('memo-panel:saved','saved',NULL,NULL,NULL,'2024-05-04T05:00:00Z'),"
         "('rem-5','saved','p','2024-05-04',NULL,'2024-05-04T08:55:00Z'),"
         "('rem-30','saved','p','2024-05-04',NULL,'2024-05-04T08:30:00Z'),"
         "('agent-panel:r','saved',NULL,NULL,'r','2024-05-04T03:00:00Z');"
         "INSERT INTO memo_selections(id,memo_id) VALUES('sd','draft'),('so','other');"
         "INSERT INTO memo_selection_connections VALUES('sd','so');");
  }
  std::map<std::string, InboxFeedItem> feed() {
    std::map<std::string, InboxFeedItem> items;
    auto built = build_inbox_feed(c_, kMutationNow);
    EXPECT_TRUE(built.has_value()) << built.error().message();
    for (auto& item : built.value_or(std::vector<InboxFeedItem>{})) items[item.notification_id] = item;
    return items;
  }
  NotificationPrecondition observed(const std::string& id) { return {id, feed().at(id).revision}; }
  core::Result<NotificationMutationResult> apply(InboxAction action, std::vector<NotificationPrecondition> items) {
    return apply_inbox_mutation(c_, action, items, "op", kMutationNow);
  }

  quillet::test_support::EnvGuard tz_{"TZ", "UTC"};
  ScopedInboxServices services_{test_support::content_checksum_services()};
  core::Connection c_ = test_support::open_inbox_database();
  const std::string reminder_ = reminder_inbox_identity("p", "2024-05-04");
};

TEST_F(InboxMutation, RefusesSelectionsThatDoNotMatchTheFeed) {
  const NotificationPrecondition saved = observed("memo-panel:saved");
  struct Case {
    const char* name;
    std::vector<NotificationPrecondition> items;
    const char* text;
  };
  const Case cases[] = {
      {"empty selection", {}, "InvalidArgument: Select at least one observed inbox item"},
      {"unknown item", {{"memo-panel:nobody", "x"}}, "RevisionConflict: Inbox item changed or was repeated; reread "
                                                      "before retrying"},
      {"item named twice", {saved, saved}, "RevisionConflict: Inbox item changed or was repeated; reread before "
                                           "retrying"},
      {"outdated revision", {{saved.notification_id, "notification:old"}},
       "RevisionConflict: Notification or owner changed; reread before retrying"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (InboxAction action : {InboxAction::mark_viewed, InboxAction::dismiss}) {
      auto out = apply(action, k.items);
      ASSERT_FALSE(out.has_value());
      EXPECT_EQ(out.error().message(), k.text);
      const core::ApiError* api = core::find_api_error(out.error());
      ASSERT_NE(api, nullptr);
      EXPECT_FALSE(api->retryable);
      EXPECT_TRUE(api->details.is_null());
    }
  }
  EXPECT_EQ(column(c_, "SELECT COUNT(*) FROM panel_notifications WHERE viewed_at IS NOT NULL OR dismissed_at IS NOT "
                       "NULL"),
            "0");
  // An item that aged out of the feed is gone too.
  auto aged = apply_inbox_mutation(c_, InboxAction::mark_viewed, {saved}, "op", kMutationNow + kInboxWindowMs);
  EXPECT_EQ(aged.error().message(), "RevisionConflict: Inbox item changed or was repeated; reread before retrying");
}

TEST_F(InboxMutation, MarkingViewedStampsOnceAndStoresDerivedRows) {
  auto result = apply(InboxAction::mark_viewed, {observed("memo-panel:draft"), observed(reminder_)});
  ASSERT_TRUE(result.has_value()) << result.error().message();
  EXPECT_EQ(result->affected_notification_ids, (std::vector<std::string>{"memo-panel:draft", reminder_}));
  EXPECT_TRUE(result->deleted_memo_ids.empty());
  EXPECT_EQ(result->status, "committed");
  EXPECT_EQ(result->operation_id, "op");
  // The derived draft row is stored now, with the memo's creation time, and the memo is viewed.
  EXPECT_EQ(column(c_, "SELECT created_at FROM panel_notifications WHERE id='memo-panel:draft'"),
            "2024-05-04T01:00:00Z");
  EXPECT_EQ(column(c_, "SELECT is_viewed FROM memos WHERE id='draft'"), "1");
  const std::string first = column(c_, "SELECT viewed_at FROM panel_notifications WHERE id='rem-5'");
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(column(c_, "SELECT viewed_at FROM panel_notifications WHERE id='rem-30'"), first);
  auto items = feed();
  EXPECT_FALSE(items.at("memo-panel:draft").unread);
  EXPECT_FALSE(items.at(reminder_).unread);
  // A reminder's memo is not marked viewed.
  EXPECT_EQ(column(c_, "SELECT is_viewed FROM memos WHERE id='saved'"), "0");

  exec(c_, "UPDATE panel_notifications SET viewed_at='first' WHERE id='rem-5'");
  ASSERT_TRUE(apply(InboxAction::mark_viewed, {observed(reminder_)}).has_value());
  EXPECT_EQ(column(c_, "SELECT viewed_at FROM panel_notifications WHERE id='rem-5'"), "first");
}

TEST_F(InboxMutation, DismissingDeletesMemoRowsStampsOthersAndDiscardsDrafts) {
  auto result = apply(InboxAction::dismiss, {observed("memo-panel:saved"), observed(reminder_),
                                             observed("agent-panel:r"), observed("memo-panel:draft")});
  ASSERT_TRUE(result.has_value()) << result.error().message();
  EXPECT_EQ(result->deleted_memo_ids, (std::vector<std::string>{"draft"}));
  EXPECT_EQ(column(c_, "SELECT id FROM memos ORDER BY id"), "other,saved");
  EXPECT_EQ(column(c_, "SELECT id FROM panel_notifications WHERE dismissed_at IS NOT NULL ORDER BY id"),
            "agent-panel:r,rem-30,rem-5");
  EXPECT_EQ(column(c_, "SELECT COUNT(*) FROM panel_notifications WHERE id LIKE 'memo-panel:%'"), "0");
  EXPECT_EQ(column(c_, "SELECT is_viewed FROM agent_reports"), "1");
  EXPECT_EQ(column(c_, "SELECT viewed_at IS NOT NULL FROM panel_notifications WHERE id='agent-panel:r'"), "1");
  EXPECT_TRUE(feed().empty());
}

TEST_F(InboxMutation, DismissalTouchesDraftsAndTheirConnectedMemos) {
  auto touched = affected_memos_for_dismissal(c_, {observed(reminder_), observed("memo-panel:draft")}, kMutationNow);
  ASSERT_TRUE(touched.has_value());
  EXPECT_EQ(*touched, (std::vector<std::string>{"draft", "other"}));
  EXPECT_TRUE(affected_memos_for_dismissal(c_, {observed(reminder_)}, kMutationNow)->empty());
}

TEST(NotificationMutationResultForms, WritesSortedAndReadsStrictly) {
  NotificationMutationResult result{"op", {"a", "b"}, {"m"}, "committed"};
  EXPECT_EQ(write_notification_mutation_result(result).dump(),
            R"({"affected_notification_ids":["a","b"],"deleted_memo_ids":["m"],"operation_id":"op","status":"committed"})");
  EXPECT_EQ(*decode_notification_mutation_result(write_notification_mutation_result(result)), result);
  EXPECT_EQ(*decode_notification_mutation_result(nlohmann::json::parse(R"(["op",["a","b"],["m"],"committed"])")),
            result);
  for (const char* refused : {R"({"operation_id":"op","status":"committed","affected_notification_ids":[]})",
                              R"({"operation_id":"op","status":"committed","affected_notification_ids":[],)"
                              R"("deleted_memo_ids":[],"extra":1})",
                              R"(["op",[],[]])", R"({"operation_id":1,"status":"committed",)"
                                                 R"("affected_notification_ids":[],"deleted_memo_ids":[]})"}) {
    SCOPED_TRACE(refused);
    EXPECT_FALSE(decode_notification_mutation_result(nlohmann::json::parse(refused)).has_value());
  }
}

}  // namespace
}  // namespace quillet::panel_notifications
