#include "panel_notifications/mutation_command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/api_error.h"
#include "core/files.h"
#include "panel_notifications/feed.h"
#include "panel_notifications/inbox_time.h"
#include "panel_notifications/test_inbox_commands.h"

namespace quillet::panel_notifications {
namespace {

using nlohmann::json;

class MutationCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string now = *format_inbox_time(inbox_now_ms() - 3'600'000);
    h_.run("INSERT INTO memos(id,content,created_at,is_fast_record) VALUES('saved','Saved','" + now +
           "',0),('draft','Draft','" + now + "',1);"
           "INSERT INTO panel_notifications(id,memo_id,created_at) VALUES('memo-panel:saved','saved','" + now + "')");
  }
  std::string revision(const std::string& id) {
    return *h_.database.with_connection([&](core::Connection& c) -> core::Result<std::string> {
      for (const InboxFeedItem& item : QUILLET_TRY(build_inbox_feed(c, inbox_now_ms()))) {
        if (item.notification_id == id) return item.revision;
      }
      return std::string("missing");
    });
  }
  json item(const std::string& id) { return {{"notification_id", id}, {"expected_revision", revision(id)}}; }
  CommandAnswer call(const std::string& action, json items, const std::string& key = "k1") {
    return mutate_panel_notifications_cmd(h_.database,
                                          json{{"action", action}, {"request", {{"items", items}, {"idempotency_key", key}}}});
  }
  bool receipt_exists(const std::string& action, const std::string& key) {
    return std::filesystem::exists(h_.store / notification_receipt_path(notification_operation_digest(action, key)));
  }

  test_support::InboxCommandHarness h_;
};

TEST(NotificationDigests, AreReproducibleByteForByte) {
  EXPECT_EQ(notification_operation_digest("dismiss", "k1"),
            "36e4b09384d6c9724a84b1d145e915ea69f88725703bf5623255d9944f325baf");
  EXPECT_EQ(notification_operation_digest("mark_read", "k1"),
            "0985996ab088d40cd014dbd3d8c115ca9249c759eaa3079d1d47bd7c10b57637");
  EXPECT_EQ(notification_receipt_path("abc"), "operations/native-notifications-abc.json");
  NotificationMutationRequest request{{{"n1", "r1"}}, "k1"};
  EXPECT_EQ(notification_input_digest(request), "bbbb2f6a2c9a5e5d081ed4975db10740201ac9563f96c681981c783583ff37fe");
}

TEST_F(MutationCommand, RefusesBadCallsBeforeTouchingTheInbox) {
  struct Case {
    const char* name;
    json args;
    std::string error;
  };
  const json good_request = {{"items", json::array({item("memo-panel:saved")})}, {"idempotency_key", "k"}};
  const Case cases[] = {
      {"other case of the action", {{"action", "Dismiss"}, {"request", good_request}}, "Unknown notification action"},
      {"missing action", {{"request", good_request}},
       "invalid args `action` for command `mutate_panel_notifications_cmd`: command mutate_panel_notifications_cmd "
       "missing required key action"},
      {"extra key in the request",
       {{"action", "dismiss"}, {"request", {{"items", json::array()}, {"idempotency_key", "k"}, {"x", 1}}}},
       "invalid args `request` for command `mutate_panel_notifications_cmd`: unknown field `x`, expected `items` or "
       "`idempotency_key`"},
      {"empty key", {{"action", "dismiss"}, {"request", {{"items", json::array()}, {"idempotency_key", ""}}}},
       "InvalidArgument: A nonempty idempotency key is required"},
      {"empty selection", {{"action", "mark_read"}, {"request", {{"items", json::array()}, {"idempotency_key", " "}}}},
       "InvalidArgument: Select at least one observed inbox item"},
      {"item as a two-element array, unknown to the inbox",
       {{"action", "mark_read"}, {"request", {{"items", json::array({json::array({"memo-panel:x", "r"})})}, {"idempotency_key", "k"}}}},
       "RevisionConflict: Inbox item changed or was repeated; reread before retrying"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto answer = mutate_panel_notifications_cmd(h_.database, k.args);
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(), k.error);
  }
  EXPECT_TRUE(h_.events.empty());
  EXPECT_FALSE(std::filesystem::exists(h_.store / "operations"));
  EXPECT_EQ(h_.query("SELECT viewed_at IS NULL FROM panel_notifications"), "1");
}

TEST_F(MutationCommand, ARepeatedRequestIsAnsweredFromItsReceipt) {
  const json items = json::array({item("memo-panel:saved")});
  auto first = call("mark_read", items);
  ASSERT_TRUE(first.has_value()) << first.error();
  const std::string digest = notification_operation_digest("mark_read", "k1");
  EXPECT_EQ(*first, R"({"operation_id":")" + digest +
                        R"(","affected_notification_ids":["memo-panel:saved"],"deleted_memo_ids":[],"status":"committed"})");
  EXPECT_EQ(h_.events, (std::vector<std::string>{"panel-notifications-changed", "agent-report-notification-count="
                                                                                 "{\"unreadCount\":0}",
                                                 "agent-reports-changed"}));
  auto receipt = core::read_regular_file(h_.store / notification_receipt_path(digest));
  ASSERT_TRUE(receipt.has_value());
  EXPECT_EQ(*receipt, R"({"input_digest":")" +
                          notification_input_digest(NotificationMutationRequest{
                              {{"memo-panel:saved", items[0]["expected_revision"]}}, "k1"}) +
                          R"(","result":{"affected_notification_ids":["memo-panel:saved"],"deleted_memo_ids":[],)"
                          R"("operation_id":")" + digest + R"(","status":"committed"}})");

  // The item changed since (it is read now), yet the same request gets the stored answer and writes nothing.
  h_.trace.clear();
  auto again = call("mark_read", items);
  ASSERT_TRUE(again.has_value()) << again.error();
  EXPECT_EQ(*again, *first);
  EXPECT_EQ(h_.events.size(), 6u);
  EXPECT_EQ(std::count(h_.trace.begin(), h_.trace.end(), "publish:0") +
                std::count(h_.trace.begin(), h_.trace.end(), "publish:1"),
            0);

  // The same key with other arguments is refused; the other action is another operation.
  auto reordered = call("mark_read", json::array({items[0], items[0]}));
  EXPECT_EQ(reordered.error(), "IdempotencyConflict: Key was used with different arguments");
  auto dismissed = call("dismiss", json::array({item("memo-panel:saved")}));
  ASSERT_TRUE(dismissed.has_value()) << dismissed.error();
  EXPECT_NE(json::parse(*dismissed)["operation_id"], json::parse(*first)["operation_id"]);
}

TEST_F(MutationCommand, AFailedCommitLeavesNoReceiptSoARetryRunsAgain) {
  const json items = json::array({item("memo-panel:saved")});
  struct Case {
    const char* name;
    bool fail_publication;
    bool break_commit;
    const char* error;
  };
  const Case cases[] = {{"publication fails", true, false, "publication failed"},
                        {"COMMIT fails", false, true, "FOREIGN KEY constraint failed"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    h_.fail_publication = k.fail_publication;
    h_.break_commit = k.break_commit;
    h_.trace.clear();
    auto failed = call("mark_read", items);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), k.error);
    EXPECT_FALSE(receipt_exists("mark_read", "k1"));
    EXPECT_NE(std::find(h_.trace.begin(), h_.trace.end(), "pending"), h_.trace.end());
    EXPECT_EQ(h_.query("SELECT viewed_at IS NULL FROM panel_notifications"), "1");
    EXPECT_EQ(h_.query("SELECT COUNT(*) FROM commit_guard"), "0");
  }
  h_.fail_publication = false;
  h_.break_commit = false;
  auto retried = call("mark_read", items);
  ASSERT_TRUE(retried.has_value()) << retried.error();
  EXPECT_TRUE(receipt_exists("mark_read", "k1"));
  EXPECT_EQ(h_.query("SELECT viewed_at IS NULL FROM panel_notifications"), "0");
}

TEST_F(MutationCommand, AFailedRequestLeavesTheKeyFree) {
  auto stale = call("mark_read", json::array({{{"notification_id", "memo-panel:saved"}, {"expected_revision", "old"}}}));
  EXPECT_EQ(stale.error(), "RevisionConflict: Notification or owner changed; reread before retrying");
  EXPECT_FALSE(receipt_exists("mark_read", "k1"));
  EXPECT_TRUE(call("mark_read", json::array({item("memo-panel:saved")})).has_value());
}

TEST_F(MutationCommand, DismissalAsksTheEditorAboutTouchedMemos) {
  // Saved items only: nothing to ask.
  ASSERT_TRUE(call("dismiss", json::array({item("memo-panel:saved")}), "saved").has_value());
  EXPECT_TRUE(h_.asked.empty());

  // The editor refuses: nothing changes.
  h_.on_editor_check = [](const std::string&) -> core::Result<void> {
    return core::api_failure(core::ErrorCode::EditorDirty,
                             "Unsaved editor changes are retained. Save them and reread before retrying");
  };
  auto refused = call("dismiss", json::array({item("memo-panel:draft")}), "a");
  EXPECT_EQ(refused.error(), "EditorDirty: Unsaved editor changes are retained. Save them and reread before retrying");
  EXPECT_EQ(h_.asked, (std::vector<std::string>{"draft"}));
  EXPECT_EQ(h_.query("SELECT COUNT(*) FROM memos WHERE id='draft'"), "1");

  // A memo joined to the draft by a selection connection changes while the editor is asked: refused inside the
  // write transaction.
  h_.run("INSERT INTO memo_selections(id,memo_id) VALUES('sd','draft'),('ss','saved');"
         "INSERT INTO memo_selection_connections VALUES('sd','ss')");
  h_.asked.clear();
  h_.on_editor_check = [this](const std::string& memo) -> core::Result<void> {
    if (memo == "saved") h_.run("UPDATE memos SET content='edited meanwhile' WHERE id='saved'");
    return {};
  };
  auto changed = call("dismiss", json::array({item("memo-panel:draft")}), "b");
  EXPECT_EQ(changed.error(), "RevisionConflict: Affected memo changed during editor admission; reread the notifications");
  EXPECT_FALSE(receipt_exists("dismiss", "b"));
  EXPECT_EQ(h_.asked, (std::vector<std::string>{"draft", "saved"}));

  h_.on_editor_check = nullptr;
  auto dismissed = call("dismiss", json::array({item("memo-panel:draft")}), "c");
  ASSERT_TRUE(dismissed.has_value()) << dismissed.error();
  EXPECT_EQ(json::parse(*dismissed)["deleted_memo_ids"], json::array({"draft"}));
  EXPECT_EQ(h_.query("SELECT COUNT(*) FROM memos WHERE id='draft'"), "0");
}

TEST_F(MutationCommand, ACallThatCommitsMeanwhileAnswersTheOther) {
  const json items = json::array({item("memo-panel:draft")});
  // While the editor is asked about the first call, no lock is held: a second call with the same key runs through.
  std::optional<CommandAnswer> inner;
  h_.on_editor_check = [&](const std::string&) -> core::Result<void> {
    if (!inner) {
      inner.emplace(CommandAnswer(std::unexpected(std::string("running"))));
      *inner = call("dismiss", items, "same");
    }
    return {};
  };
  auto outer = call("dismiss", items, "same");
  ASSERT_TRUE(inner && inner->has_value()) << (inner ? inner->error() : "not called");
  ASSERT_TRUE(outer.has_value()) << outer.error();
  EXPECT_EQ(*outer, **inner);
  EXPECT_EQ(json::parse(*outer)["deleted_memo_ids"], json::array({"draft"}));
  // The outer call found the receipt inside its transaction and published no receipt of its own.
  EXPECT_EQ(std::count(h_.trace.begin(), h_.trace.end(), "publish:1"), 1);
  EXPECT_EQ(std::count(h_.trace.begin(), h_.trace.end(), "publish:0"), 1);
}

TEST_F(MutationCommand, StorageGatesUseTheirOwnTexts) {
  h_.ready = false;
  EXPECT_EQ(call("mark_read", json::array({{{"notification_id", "n"}, {"expected_revision", "r"}}})).error(),
            db::kStorageBlocked);
  db::AppDatabase closed;
  auto answer = mutate_panel_notifications_cmd(
      closed, json{{"action", "dismiss"}, {"request", {{"items", json::array()}, {"idempotency_key", "k"}}}});
  EXPECT_EQ(answer.error(), db::kStorageBlocked);
}

}  // namespace
}  // namespace quillet::panel_notifications
