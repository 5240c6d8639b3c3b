#include "panel_notifications/list_commands.h"

#include <atomic>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/crypto.h"
#include "events/change_hooks.h"
#include "panel_notifications/command_support.h"
#include "panel_notifications/feed.h"
#include "panel_notifications/inbox_time.h"
#include "panel_notifications/test_inbox_commands.h"

namespace quillet::panel_notifications {
namespace {

using nlohmann::json;

const core::UtcInstant kListNow = *core::parse_rfc3339("2024-05-04T12:00:00Z");
const std::int64_t kListNowMs = test_support::ms_of("2024-05-04T12:00:00Z");

std::atomic<int>& memos_changed_count() {
  static std::atomic<int> count{0};
  static bool installed = events::change_hooks().set_memos_changed([] { ++count; });
  (void)installed;
  return count;
}

class ListCommands : public ::testing::Test {
 protected:
  test_support::InboxCommandHarness h_;
};

TEST_F(ListCommands, ListsStampedRowsOfEveryItemButDrafts) {
  auto empty = list_panel_notifications(h_.database, kListNowMs);
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(inbox_rows_front_end_json(*empty), "[]");

  h_.run(
      "INSERT INTO memos(id,content,created_at,is_fast_record) VALUES('m','Text','2024-05-04T00:00:00Z',0),"
      "('d','Draft','2024-05-04T00:00:00Z',1);"
      "INSERT INTO agent_reports(id,session_id,status,created_at,updated_at,memo_id) VALUES"
      "('r','s','completed','2024-05-04T01:00:00Z','2024-05-04T02:00:00Z','m');"
      "INSERT INTO panel_notifications(id,memo_id,report_id,created_at) VALUES"
      "('agent-panel:r','m','r','2024-05-04T01:00:00Z'),('agent-panel:r2','m','r','2024-05-04T01:30:00Z'),"
      "('memo-panel:m','m',NULL,'2024-05-04T00:30:00Z')");
  auto rows = list_panel_notifications(h_.database, kListNowMs);
  ASSERT_TRUE(rows.has_value()) << rows.error().message();
  json listed = json::parse(inbox_rows_front_end_json(*rows));
  ASSERT_EQ(listed.size(), 3u);
  // The agent item first (its report's time), its two rows side by side with the same stamp.
  EXPECT_EQ(listed[0]["inboxItemId"], "agent-panel:r");
  EXPECT_EQ(listed[1]["inboxItemId"], "agent-panel:r");
  EXPECT_EQ(listed[0]["repositoryRevision"], listed[1]["repositoryRevision"]);
  EXPECT_EQ(listed[2]["id"], "memo-panel:m");
  for (const json& row : listed) {
    EXPECT_EQ(row.size(), 12u);
    EXPECT_EQ(row["ownerLifecycle"], "saved");
    EXPECT_TRUE(row["planId"].is_null());
  }
  // Unchanged data: the same answer.
  EXPECT_EQ(inbox_rows_front_end_json(*list_panel_notifications(h_.database, kListNowMs)),
            inbox_rows_front_end_json(*rows));
}

TEST_F(ListCommands, AnnouncesMemosTheMaintenanceRemoved) {
  const int before = memos_changed_count();
  h_.run("INSERT INTO memos(id,content,created_at,is_fast_record) VALUES('old','x','2024-04-01T00:00:00Z',1)");
  ASSERT_TRUE(list_panel_notifications(h_.database, kListNowMs).has_value());
  EXPECT_EQ(memos_changed_count(), before + 1);
  ASSERT_TRUE(list_panel_notifications(h_.database, kListNowMs).has_value());
  EXPECT_EQ(memos_changed_count(), before + 1);

  h_.ready = false;
  EXPECT_EQ(list_panel_notifications(h_.database, kListNowMs).error().message(), db::kStorageBlocked);
}

class ReviewDrafts : public ListCommands {
 protected:
  void SetUp() override {
    h_.run(
        "INSERT INTO memos(id,content,created_at,is_fast_record,memo_completed_at) VALUES"
        "('a','A','2024-05-04T10:00:00Z',1,NULL),('b','B','2024-05-04T10:00:00+00:00',1,'  '),"
        "('c','C','2024-05-04T09:00:00Z',1,NULL),('done','D','2024-05-04T11:00:00Z',1,'2024-05-04T11:00:00Z'),"
        "('plain','P','2024-05-04T11:00:00Z',0,NULL),('edge','E','2024-05-01T12:00:00Z',1,NULL)");
  }
  core::Result<ReviewDraftPage> page(std::uint64_t limit, std::optional<std::string> cursor = std::nullopt) {
    return list_review_drafts(h_.database, limit, cursor, kListNow);
  }
  static std::string memos_of(const ReviewDraftPage& p) {
    std::string out;
    for (const auto& row : p.items) out += row.memo_id;
    return out;
  }
};

TEST_F(ReviewDrafts, PagesNewestFirstThenById) {
  auto first = page(2);
  ASSERT_TRUE(first.has_value()) << first.error().message();
  // a and b are the same instant written two ways; the 72-hour-old draft is not listed.
  EXPECT_EQ(memos_of(*first), "ab");
  ASSERT_TRUE(first->next_cursor);
  for (const auto& row : first->items) {
    EXPECT_EQ(row.owner_lifecycle, InboxOwnerLifecycle::draft);
    EXPECT_EQ(row.inbox_item_id, "memo-panel:" + row.memo_id);
    EXPECT_TRUE(row.repository_revision);
  }
  auto second = page(2, first->next_cursor);
  ASSERT_TRUE(second.has_value()) << second.error().message();
  EXPECT_EQ(memos_of(*second), "c");
  EXPECT_EQ(second->next_cursor, std::nullopt);
  EXPECT_EQ(memos_of(*page(3)), "abc");
  EXPECT_EQ(page(3)->next_cursor, std::nullopt);

  // A cursor taken at the first of two equal instants continues with the second.
  auto one = page(1);
  EXPECT_EQ(memos_of(*page(1, one->next_cursor)), "b");

  EXPECT_EQ(review_draft_page_json(*second).substr(0, 10), "{\"items\":[");
  EXPECT_NE(review_draft_page_json(*second).find(",\"nextCursor\":null}"), std::string::npos);
}

TEST_F(ReviewDrafts, ADraftWithoutFeedItemIsSkippedWhileTheCursorMoves) {
  // a has an error, so the feed shows no item for it.
  h_.run("UPDATE memos SET error_message='failed' WHERE id='a'");
  auto first = page(1);
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(first->items.empty());
  ASSERT_TRUE(first->next_cursor);
  EXPECT_EQ(memos_of(*page(1, first->next_cursor)), "b");
}

TEST_F(ReviewDrafts, RefusesBadLimitsAndCursors) {
  auto cursor = [](const std::string& json_text) { return core::base64url_encode(json_text); };
  EXPECT_EQ(cursor(R"({"created_at":"2024-05-01T10:00:00Z","memo_id":"m1"})"),
            "eyJjcmVhdGVkX2F0IjoiMjAyNC0wNS0wMVQxMDowMDowMFoiLCJtZW1vX2lkIjoibTEifQ");
  struct Case {
    const char* name;
    std::uint64_t limit;
    std::optional<std::string> cursor;
    std::optional<std::string> error;  // none: any decoder message
  };
  const std::string valid = cursor(R"({"created_at":"2024-05-01T10:00:00Z","memo_id":"m1"})");
  const Case cases[] = {
      {"limit 0", 0, std::nullopt, "Draft page limit must be between 1 and 200"},
      {"limit 201 with a cursor", 201, valid, "Draft page limit must be between 1 and 200"},
      {"padded cursor", 1, valid + "=", std::nullopt},
      {"empty cursor", 1, "", std::nullopt},
      {"extra key", 1, cursor(R"({"created_at":"2024-05-01T10:00:00Z","memo_id":"m1","x":1})"), std::nullopt},
      {"repeated key", 1, cursor(R"({"created_at":"2024-05-01T10:00:00Z","memo_id":"m1","memo_id":"m1"})"),
       std::nullopt},
      {"time that is no RFC 3339", 1, cursor(R"({"created_at":"yesterday","memo_id":"m1"})"), std::nullopt},
      {"memo id ..", 1, cursor(R"({"created_at":"2024-05-01T10:00:00Z","memo_id":".."})"), "Invalid draft cursor"},
      {"memo id with /", 1, cursor(R"({"created_at":"2024-05-01T10:00:00Z","memo_id":"a/b"})"),
       "Invalid draft cursor"},
      {"empty memo id", 1, cursor(R"({"created_at":"2024-05-01T10:00:00Z","memo_id":""})"), "Invalid draft cursor"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto out = page(k.limit, k.cursor);
    ASSERT_FALSE(out.has_value());
    if (k.error) {
      EXPECT_EQ(out.error().message(), *k.error);
    }
  }
  EXPECT_TRUE(page(200).has_value());
  // The array form of a cursor is accepted.
  EXPECT_TRUE(page(1, cursor(R"(["2024-05-04T10:00:00Z","a"])")).has_value());
  EXPECT_FALSE(is_safe_path_segment("a\u0085b"));
  EXPECT_TRUE(is_safe_path_segment("memo-1.x"));
}

TEST(WindowCommands, ThemeAndMinimise) {
  test_support::InboxCommandHarness h;
  EXPECT_EQ(*set_mobile_system_theme(json{{"light", true}}), "null");
  EXPECT_EQ(*set_mobile_system_theme(json{{"light", false}}), "null");
  EXPECT_EQ(*set_mobile_system_theme(json{{"light", false}}), "null");
  EXPECT_EQ(h.events, (std::vector<std::string>{"theme=light", "theme=dark", "theme=dark"}));
  EXPECT_EQ(set_mobile_system_theme(json::object()).error(),
            "invalid args `light` for command `set_mobile_system_theme`: command set_mobile_system_theme missing "
            "required key light");
  EXPECT_EQ(set_mobile_system_theme(json{{"light", "true"}}).error(),
            "invalid args `light` for command `set_mobile_system_theme`: invalid type: string \"true\", expected a "
            "boolean");
  EXPECT_EQ(h.events.size(), 3u);
  EXPECT_EQ(*minimize_mobile_app(json::object()), "null");
}

}  // namespace
}  // namespace quillet::panel_notifications
