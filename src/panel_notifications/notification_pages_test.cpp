#include "panel_notifications/notification_pages.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/crypto.h"
#include "panel_notifications/test_inbox_commands.h"

namespace quillet::panel_notifications {
namespace {

using nlohmann::json;

const std::int64_t kPageNow = test_support::ms_of("2024-05-04T12:00:00Z");

class NotificationPages : public ::testing::Test {
 protected:
  // `count` memo items m00, m01, ... raised a minute apart, the later ones newer; odd ones read.
  void memos(int count) {
    for (int i = 0; i < count; ++i) {
      char id[16], at[32];
      std::snprintf(id, sizeof id, "m%02d", i);
      std::snprintf(at, sizeof at, "2024-05-04T10:%02d:00Z", i);
      h_.run(std::string("INSERT INTO memos(id,content,created_at) VALUES('") + id + "','Text','" + at + "');" +
             "INSERT INTO panel_notifications(id,memo_id,created_at,viewed_at) VALUES('memo-panel:" + id + "','" + id +
             "','" + at + "'," + (i % 2 ? "'v'" : "NULL") + ")");
    }
  }
  core::Result<json> list(const json& args) { return read_notifications_list(h_.database, args, kPageNow); }
  static std::string ids(const json& page) {
    std::string out;
    for (const json& item : page["items"]) out += item["memo_id"].get<std::string>() + " ";
    return out;
  }
  test_support::InboxCommandHarness h_;
};

TEST(NotificationDigestsOfPages, MatchTheirDefinitions) {
  EXPECT_EQ(notification_query_digest({}, 50), "3d5670479aa096611a223ed9708ac93616f96eb7fa2cbffd81ecd87689816be9");
  NotificationListRequest drafts;
  drafts.kind = NotificationKind::Draft;
  EXPECT_EQ(notification_query_digest(drafts, 50), "f31b667011042621dfe829729b3591e560a67b2baf5b7f30e0115dbdfe50467e");
  EXPECT_EQ(notification_snapshot_digest({}), "4f53cda18c2baa0c0354bb5f9a3ecbe5ed12ab4d8e11ba873c2f11161202b945");
}

TEST_F(NotificationPages, PagesThroughTheFilteredFeed) {
  auto empty = list(json::object());
  ASSERT_TRUE(empty.has_value()) << empty.error().message();
  EXPECT_EQ(empty->dump(), R"({"items":[],"next_cursor":null})");

  memos(5);
  auto first = list({{"limit", 2}});
  ASSERT_TRUE(first.has_value()) << first.error().message();
  EXPECT_EQ(ids(*first), "m04 m03 ");
  const json& item = (*first)["items"][0];
  EXPECT_EQ(item.size(), 13u);
  EXPECT_EQ(item["kind"], "memo");
  EXPECT_EQ(item["lifecycle"], "saved");
  EXPECT_TRUE(item["plan_id"].is_null());
  auto second = list({{"limit", 2}, {"cursor", (*first)["next_cursor"]}});
  EXPECT_EQ(ids(*second), "m02 m01 ");
  auto third = list({{"limit", 2}, {"cursor", (*second)["next_cursor"]}});
  EXPECT_EQ(ids(*third), "m00 ");
  EXPECT_TRUE((*third)["next_cursor"].is_null());

  EXPECT_EQ(ids(*list({{"unread_only", true}})), "m04 m02 m00 ");
  EXPECT_EQ(ids(*list({{"unread_only", false}, {"memo_id", "m01"}})), "m01 ");
  EXPECT_EQ(ids(*list({{"kind", "draft"}})), "");
  // Exactly `limit` items: one page.
  EXPECT_TRUE((*list({{"limit", 5}}))["next_cursor"].is_null());
  EXPECT_TRUE(list({{"limit", 200}}).has_value());
}

TEST_F(NotificationPages, ACursorHoldsOnlyForItsQueryAndList) {
  memos(3);
  const json first = *list({{"limit", 1}});
  const std::string cursor = first["next_cursor"];
  struct Case {
    const char* name;
    json args;
    const char* error;
  };
  const std::string conflict = "RevisionConflict: Notification page changed; restart pagination";
  const std::string invalid = "InvalidArgument: Invalid notification cursor";
  auto crafted = [](const std::string& query, const std::string& snapshot, int offset) {
    return core::base64url_encode(json{{"query", query}, {"snapshot", snapshot}, {"offset", offset}}.dump());
  };
  const json decoded = json::parse(*core::base64url_decode(cursor));
  const std::string q = decoded["query"], s = decoded["snapshot"];
  const Case cases[] = {
      {"other limit", {{"limit", 2}, {"cursor", cursor}}, conflict.c_str()},
      {"other kind", {{"limit", 1}, {"kind", "memo"}, {"cursor", cursor}}, conflict.c_str()},
      {"other unread filter", {{"limit", 1}, {"unread_only", true}, {"cursor", cursor}}, conflict.c_str()},
      {"offset past the list", {{"limit", 1}, {"cursor", crafted(q, s, 4)}}, conflict.c_str()},
      {"padded", {{"limit", 1}, {"cursor", cursor + "="}}, invalid.c_str()},
      {"too long", {{"limit", 1}, {"cursor", std::string(4097, 'A')}}, invalid.c_str()},
      {"not a cursor", {{"limit", 1}, {"cursor", core::base64url_encode("{\"query\":1}")}}, invalid.c_str()},
      {"limit 0", {{"limit", 0}}, "InvalidArgument: Notification page limit must be between 1 and 200"},
      {"limit 201", {{"limit", 201}}, "InvalidArgument: Notification page limit must be between 1 and 200"},
      {"unknown key", {{"limits", 1}}, "InvalidArgument: Arguments do not match the operation schema"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto out = list(k.args);
    ASSERT_FALSE(out.has_value());
    EXPECT_EQ(out.error().message(), k.error);
  }
  // An offset equal to the count gives an empty last page.
  auto end = list({{"limit", 1}, {"cursor", crafted(q, s, 3)}});
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->dump(), R"({"items":[],"next_cursor":null})");

  // Reading an item already listed changes the list: the next page is refused.
  h_.run("UPDATE panel_notifications SET viewed_at='v' WHERE memo_id='m02'");
  EXPECT_EQ(list({{"limit", 1}, {"cursor", cursor}}).error().message(), conflict);
}

}  // namespace
}  // namespace quillet::panel_notifications
