#include "view_bridge/list_selection_bridge.h"

#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/json/codec_io.h"
#include "documents/test_store.h"
#include "view_bridge/test_support/scripted_front_end.h"

namespace quillet::view_bridge {
namespace {

namespace types = application_api_types;
using test_support::ack_for;
using test_support::RequestEvent;

std::string list_scope_id(int n) { return fmt::format("00000000-0000-4000-8000-{:012d}", n); }

types::ListSelectionScope list_scope(int n, std::string view = "v1", std::string label = "list") {
  return types::ListSelectionScope{list_scope_id(n), std::move(view), std::move(label), "r1", 10, 10, 2, 10, 2};
}

class ListSelectionTest : public test_support::FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    bind("main", "v1");
  }
};

TEST_F(ListSelectionTest, ScopePages) {
  struct Case {
    const char* name;
    std::vector<types::ListSelectionScope> scopes;
    std::optional<std::uint64_t> limit;
    std::optional<std::string> cursor;
    std::size_t items;
    std::optional<std::string> next_cursor;
  };
  std::vector<types::ListSelectionScope> many;
  for (int n = 1; n <= 201; ++n) many.push_back(list_scope(n));
  const std::string big_label(150 * 1024, 'x');
  const std::vector<types::ListSelectionScope> big = {list_scope(1, "v1", big_label), list_scope(2, "v1", big_label),
                                                      list_scope(3)};
  const std::vector<types::ListSelectionScope> huge = {list_scope(1, "v1", std::string(300 * 1024, 'y')),
                                                       list_scope(2)};
  const std::vector<Case> cases = {
      {"201 scopes, first page", many, std::nullopt, std::nullopt, 200, list_scope_id(200)},
      {"201 scopes, second page", many, std::nullopt, list_scope_id(200), 1, std::nullopt},
      {"cursor at the last scope", many, std::nullopt, list_scope_id(201), 0, std::nullopt},
      {"cursor of no scope still positions", many, 2, "00000000-0000-4000-8000-000000000100", 2, list_scope_id(102)},
      {"byte budget stops the page early", big, 10, std::nullopt, 1, list_scope_id(1)},
      {"a scope above the budget comes alone", huge, std::nullopt, std::nullopt, 1, list_scope_id(1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    automation_list_scopes("main", "v1", c.scopes);
    auto page = list_scopes_page(c.limit, c.cursor);
    ASSERT_TRUE(page) << page.error().full_text();
    EXPECT_EQ(page->items.size(), c.items);
    EXPECT_EQ(page->next_cursor, c.next_cursor);
  }
}

TEST_F(ListSelectionTest, ScopePageRefusalsAndStaleScopes) {
  struct Case {
    std::optional<std::uint64_t> limit;
    std::optional<std::string> cursor;
    const char* message;
  };
  const std::vector<Case> cases = {
      {0, std::nullopt, "Invalid list scope page size"},
      {201, std::nullopt, "Invalid list scope page size"},
      {std::nullopt, "scope-1", "Invalid list scope cursor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto page = list_scopes_page(c.limit, c.cursor);
    ASSERT_FALSE(page);
    EXPECT_EQ(*core::find_api_error(page.error()),
              core::ApiError::make(core::ErrorCode::InvalidArgument, c.message, false));
  }

  // Scopes of a view that is no longer attached leave the registry.
  automation_list_scopes("main", "v1", {list_scope(1)});
  automation_list_scopes("main", "v9", {list_scope(2, "v9")});  // not the window's view: ignored
  EXPECT_EQ(list_live_list_scopes().size(), 1u);
  handle_page_load_started("main");
  auto page = list_scopes_page(std::nullopt, std::nullopt);
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->items.empty());
  EXPECT_EQ(page->next_cursor, std::nullopt);
  EXPECT_EQ(core::json::to_value(*page),
            (nlohmann::json{{"items", nlohmann::json::array()}, {"next_cursor", nullptr}}));
}

TEST(ListReplyChecks, RowsPages) {
  // The scope reports 10 rows, 2 of them selected.
  auto reply = [](std::size_t count, std::optional<std::uint64_t> next, bool selected = true,
                  std::string revision = "r1", std::string scope = list_scope_id(1)) {
    types::ListSelectionRawPage page;
    page.scope = list_scope(1);
    page.scope.revision = std::move(revision);
    page.scope.scope_id = std::move(scope);
    for (std::size_t i = 0; i < count; ++i) page.items.push_back({"row", "memo", selected, std::nullopt, std::nullopt});
    if (next) page.next_offset = core::json::Size{*next};
    return types::ListSelectionBridgeResult{types::ListSelectionGetReply{std::move(page)}};
  };
  const auto invalid = core::ApiError::make(core::ErrorCode::ValidationFailed, "Invalid list view response", false);
  struct Case {
    const char* name;
    types::ListSelectionBridgeResult reply;
    ListPageRequest request;
    std::optional<core::ApiError> error;
  };
  const std::string id = list_scope_id(1);
  const std::vector<Case> cases = {
      {"first page with more", reply(4, 4), {id, std::nullopt, 0, 4, false}, std::nullopt},
      {"last page", reply(4, std::nullopt), {id, std::nullopt, 6, std::nullopt, false}, std::nullopt},
      {"empty page at the end", reply(0, std::nullopt), {id, std::nullopt, 10, std::nullopt, false}, std::nullopt},
      {"selected rows count against the selected total",
       reply(2, std::nullopt),
       {id, "r1", 0, std::nullopt, true},
       std::nullopt},
      {"next offset at the end", reply(4, 10), {id, std::nullopt, 6, std::nullopt, false}, invalid},
      {"no next offset before the end", reply(4, std::nullopt), {id, std::nullopt, 0, std::nullopt, false}, invalid},
      {"next offset elsewhere", reply(4, 5), {id, std::nullopt, 0, std::nullopt, false}, invalid},
      {"empty page with a next offset", reply(0, 0), {id, std::nullopt, 0, std::nullopt, false}, invalid},
      {"empty page before the end", reply(0, std::nullopt), {id, std::nullopt, 3, std::nullopt, false}, invalid},
      {"more rows than the limit", reply(4, 4), {id, std::nullopt, 0, 3, false}, invalid},
      {"past the total", reply(4, std::nullopt), {id, std::nullopt, 8, std::nullopt, false}, invalid},
      {"offset overflow", reply(1, std::nullopt), {id, std::nullopt, UINT64_MAX, std::nullopt, false}, invalid},
      {"unselected row in a selected page",
       reply(2, std::nullopt, false),
       {id, std::nullopt, 0, std::nullopt, true},
       invalid},
      {"another scope", reply(4, 4, true, "r1", list_scope_id(2)), {id, std::nullopt, 0, 4, false}, invalid},
      {"changed revision",
       reply(4, 4, true, "r2"),
       {id, "r1", 0, 4, false},
       core::ApiError::make(core::ErrorCode::RevisionConflict, "The list changed during observation; reread it",
                            false)},
      {"a choices page", types::ListSelectionChoicesReply{}, {id, std::nullopt, 0, 4, false}, invalid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto accepted = accept_list_rows_reply(c.reply, c.request);
    ASSERT_EQ(accepted.has_value(), !c.error.has_value()) << (accepted ? "" : accepted.error().full_text());
    if (!accepted) {
      EXPECT_EQ(*core::find_api_error(accepted.error()), *c.error);
    }
  }
}

TEST(ListReplyChecks, ChoicesPages) {
  auto choices = [](std::size_t count, std::uint64_t total, std::optional<std::uint64_t> next) {
    types::ListSelectionChoicesPage page;
    page.scope = list_scope(1);
    page.choice_count = total;
    page.items.resize(count);
    if (next) page.next_offset = core::json::Size{*next};
    return types::ListSelectionBridgeResult{types::ListSelectionChoicesReply{std::move(page)}};
  };
  struct Case {
    const char* name;
    types::ListSelectionBridgeResult reply;
    bool accepted;
  };
  const ListPageRequest request{list_scope_id(1), std::nullopt, 0, std::nullopt, false};
  const std::vector<Case> cases = {
      {"whole list", choices(3, 3, std::nullopt), true},
      {"first of two pages", choices(2, 3, 2), true},
      {"count beyond the choice count", choices(4, 3, std::nullopt), false},
      {"a rows page", types::ListSelectionGetReply{}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(accept_list_choices_reply(c.reply, request).has_value(), c.accepted);
  }
}

TEST_F(ListSelectionTest, UpdateReceipts) {
  automation_list_scopes("main", "v1", {list_scope(1)});
  struct Case {
    const char* name;
    std::string scope;
    std::string key;
    std::string digest;
    std::optional<core::ApiError> error;
  };
  const std::vector<Case> cases = {
      {"first use", list_scope_id(1), "key-1", "d1", std::nullopt},
      {"same key, same arguments", list_scope_id(1), "key-1", "d1", std::nullopt},
      {"same key, other arguments", list_scope_id(1), "key-1", "d2",
       core::ApiError::make(core::ErrorCode::IdempotencyConflict,
                            "The original list request key has different arguments", false)},
      {"closed scope", list_scope_id(5), "key-2", "d1",
       core::ApiError::make(core::ErrorCode::NotFound, "The list scope is closed or reloaded", false)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto reserved = reserve_list_receipt(c.scope, c.key, c.digest);
    ASSERT_EQ(reserved.has_value(), !c.error.has_value());
    if (!reserved) {
      EXPECT_EQ(*core::find_api_error(reserved.error()), *c.error);
    }
  }
  // Detaching the view drops its receipts: the key may then carry other arguments.
  report_view_heartbeat("main", "v2");
  automation_list_scopes("main", "v2", {list_scope(1, "v2")});
  EXPECT_TRUE(reserve_list_receipt(list_scope_id(1), "key-1", "d2"));
}

TEST_F(ListSelectionTest, RequestsToTheOwningView) {
  automation_list_scopes("main", "v1", {list_scope(1)});
  const auto unavailable =
      core::ApiError::make(core::ErrorCode::CapabilityUnavailable,
                           "The list view is unavailable; reopen or wait for the application view", true);
  types::ListSelectionRawPage page;
  page.scope = list_scope(1);
  const nlohmann::json get_page = {{"Ok", {{"kind", "get"}, {"page", core::json::to_value(page)}}}};
  struct Case {
    const char* name;
    std::string scope;
    std::function<void(const RequestEvent&)> script;
    std::optional<core::ApiError> error;
  };
  const std::vector<Case> cases = {
      {"answered", list_scope_id(1),
       [&](const RequestEvent& e) {
         ASSERT_TRUE(automation_list_selection_response("main", ack_for(e, "v1", get_page)));
       },
       std::nullopt},
      {"not a uuid", "list-1", nullptr,
       core::ApiError::make(core::ErrorCode::InvalidArgument, "Invalid list scope identity", false)},
      {"unknown scope", list_scope_id(2), nullptr,
       core::ApiError::make(core::ErrorCode::NotFound, "The list scope is closed or reloaded", false)},
      {"silent view", list_scope_id(1), [](const RequestEvent&) {}, unavailable},
      {"another view's answer is dropped", list_scope_id(1),
       [&](const RequestEvent& e) {
         ASSERT_TRUE(automation_list_selection_response("main", ack_for(e, "v2", get_page)));
       },
       unavailable},
      // A heartbeat with a new view fails the pending request at once.
      {"view replaced while waiting", list_scope_id(1),
       [](const RequestEvent&) { report_view_heartbeat("main", "v3"); }, unavailable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    report_view_heartbeat("main", "v1");
    automation_list_scopes("main", "v1", {list_scope(1)});
    front_end_->set_script(c.script);
    const std::size_t before = front_end_->events().size();
    auto reply = send_list_selection_request(c.scope, R"({"kind":"get"})", std::chrono::seconds(0));
    ASSERT_EQ(reply.has_value(), !c.error.has_value()) << (reply ? "" : reply.error().full_text());
    if (!reply) {
      EXPECT_EQ(*core::find_api_error(reply.error()), *c.error);
    }
    if (front_end_->events().size() > before) {
      EXPECT_EQ(front_end_->events().back().name, "automation-list-selection");
      EXPECT_FALSE(list_selection_pending(front_end_->events().back().payload.at("requestId").get<std::string>()));
    }
  }
}

TEST(ListRowResolution, RowsCarryLiveRevisions) {
  documents::test_support::TestStore store;
  store.memo({.id = "m1", .content = "one"});
  store.memo({.id = "m2", .content = "two"});
  const NotificationReader notifications = [](core::Connection&,
                                              std::string_view id) -> core::Result<LiveNotification> {
    if (id == "n1") return LiveNotification{"m1", "nrev:1"};
    if (id == "n2") return LiveNotification{"m2", "nrev:2"};
    return core::fail("Notification not found");
  };
  struct Case {
    const char* name;
    std::vector<types::ListSelectionRawRow> rows;
    std::optional<std::string> error;  // the failure's text
  };
  const std::vector<Case> cases = {
      {"two rows", {{"r1", "m1", true, "origin", std::nullopt}, {"r2", "m2", false, std::nullopt, "n2"}}, std::nullopt},
      {"a deleted memo fails the page",
       {{"r1", "m1", true, std::nullopt, std::nullopt}, {"r3", "gone", false, std::nullopt, std::nullopt}},
       "Stored memo not found"},
      {"a notification of another memo",
       {{"r1", "m1", true, std::nullopt, "n2"}},
       "ValidationFailed: Invalid list view response"},
      {"a missing notification", {{"r1", "m1", true, std::nullopt, "n9"}}, "Notification not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto rows = resolve_list_rows_on(store.db(), c.rows, notifications);
    ASSERT_EQ(rows.has_value(), !c.error.has_value());
    if (!rows) {
      EXPECT_EQ(rows.error().message(), *c.error);
      continue;
    }
    ASSERT_EQ(rows->size(), c.rows.size());
    const auto& second = (*rows)[1];
    EXPECT_EQ(second.source.memo_id, "m2");
    EXPECT_TRUE(second.source.expected_revision.starts_with("doc:"));
    EXPECT_EQ(second.notification, (types::NotificationPrecondition{"n2", "nrev:2"}));
    EXPECT_EQ((*rows)[0].origin, "origin");
    EXPECT_EQ(core::json::to_value((*rows)[0]).at("source").contains("editor_snapshot"), false);
  }
}

}  // namespace
}  // namespace quillet::view_bridge
