#include "view_bridge/view_requests.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/json/codec_io.h"
#include "memos_testing/memo_database.h"
#include "view_bridge/test_support/scripted_front_end.h"
#include "view_bridge/view_scopes.h"

namespace quillet::view_bridge {
namespace {

namespace types = application_api_types;
using test_support::ack_for;
using test_support::RequestEvent;

constexpr const char* kScopeA = "00000000-0000-4000-8000-00000000000a";
constexpr const char* kScopeB = "00000000-0000-4000-8000-00000000000b";

types::ViewSummary summary_of(std::string scope, std::string view, types::ViewScreen screen,
                              std::string revision = "r1") {
  return {std::move(scope), std::move(view), "label", std::move(revision), screen};
}

nlohmann::json get_reply(const types::ViewSummary& scope) {
  return {{"Ok",
           {{"kind", "get"},
            {"view",
             {{"scope", core::json::to_value(scope)},
              {"state", {{"kind", "application"}, {"activity_section", nullptr}}}}}}}};
}

const core::ApiError* error_of(const core::Error& error) { return core::find_api_error(error); }

class ViewRequestTest : public test_support::FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    bind("main", "v1");
    automation_view_scopes("main", "v1", {summary_of(kScopeA, "v1", types::ViewScreen::Application)});
  }
};

TEST_F(ViewRequestTest, SendingAndAnswering) {
  const auto unavailable = core::ApiError::make(
      core::ErrorCode::CapabilityUnavailable, "The view is unavailable; reopen or wait for the application view", true);
  const auto refused = core::ApiError::make(core::ErrorCode::Busy, "busy", true);
  struct Case {
    const char* name;
    std::string scope;
    std::function<void(const RequestEvent&)> script;
    std::optional<core::ApiError> error;  // none: a get reply of scope A
  };
  const std::vector<Case> cases = {
      {"answered", kScopeA,
       [](const RequestEvent& e) {
         ASSERT_TRUE(automation_view_response(
             "main", ack_for(e, "v1", get_reply(summary_of(kScopeA, "v1", types::ViewScreen::Application)))));
       },
       std::nullopt},
      {"not a uuid", "scope-a", nullptr,
       core::ApiError::make(core::ErrorCode::InvalidArgument, "Invalid view scope identity", false)},
      {"unknown scope", kScopeB, nullptr, view_scope_closed_error()},
      {"refused by the view", kScopeA,
       [&](const RequestEvent& e) {
         ASSERT_TRUE(automation_view_response("main", ack_for(e, "v1", {{"Err", core::json::to_value(refused)}})));
       },
       refused},
      {"answer of another window is dropped", kScopeA,
       [](const RequestEvent& e) {
         ASSERT_TRUE(automation_view_response(
             "second", ack_for(e, "v1", get_reply(summary_of(kScopeA, "v1", types::ViewScreen::Application)))));
       },
       unavailable},
      {"silent view", kScopeA, [](const RequestEvent&) {}, unavailable},
      {"view detached while waiting", kScopeA, [](const RequestEvent&) { report_view_detached("main", "v1"); },
       unavailable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    report_view_heartbeat("main", "v1");
    automation_view_scopes("main", "v1", {summary_of(kScopeA, "v1", types::ViewScreen::Application)});
    front_end_->set_script(c.script);
    const std::size_t before = front_end_->events().size();
    auto reply = send_view_request(c.scope, view_get_action(c.scope, std::nullopt), std::chrono::seconds(0));
    if (!c.error) {
      ASSERT_TRUE(reply) << reply.error().full_text();
      EXPECT_TRUE(std::holds_alternative<types::ViewGetReply>(*reply));
    } else {
      ASSERT_FALSE(reply);
      ASSERT_NE(error_of(reply.error()), nullptr);
      EXPECT_EQ(*error_of(reply.error()), *c.error);
    }
    if (front_end_->events().size() > before) {
      const std::string id = front_end_->events().back().payload.at("requestId");
      EXPECT_FALSE(view_request_pending(id));
    }
  }
}

TEST_F(ViewRequestTest, ThePayloadAddressesTheOwningView) {
  front_end_->set_script([](const RequestEvent&) {});
  (void)send_view_request(kScopeA, view_get_action(kScopeA, "r9"), std::chrono::seconds(0));
  const auto emitted = app_->emitted_events();
  ASSERT_EQ(emitted.size(), 1u);
  EXPECT_EQ(emitted[0].name, "automation-view");
  const nlohmann::json payload = front_end_->events().at(0).payload;
  EXPECT_EQ(emitted[0].payload,
            "{\"requestId\":" + payload.at("requestId").dump() + ",\"viewId\":\"v1\",\"scopeId\":\"" + kScopeA +
                "\",\"action\":{\"kind\":\"get\",\"request\":{\"scope_id\":\"" + kScopeA +
                "\",\"expected_revision\":\"r9\"}},\"expiresAt\":" + payload.at("expiresAt").dump() + "}");
}

TEST(ViewsPaging, PageSizeAndRange) {
  struct Case {
    std::optional<std::uint64_t> limit;
    std::optional<std::string> cursor;
    std::optional<std::size_t> size;  // none: refused
  };
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, 200},
      {1, std::nullopt, 1},
      {200, std::nullopt, 200},
      {0, std::nullopt, std::nullopt},
      {201, std::nullopt, std::nullopt},
      {std::nullopt, "urn:uuid:00000000-0000-4000-8000-00000000000A", 200},
      {std::nullopt, "not-a-uuid", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cursor.value_or("-") + " " + std::to_string(c.limit.value_or(0)));
    types::ViewsListRequest request;
    request.cursor = c.cursor;
    if (c.limit) request.limit = core::json::Size{*c.limit};
    auto size = views_page_size(request);
    ASSERT_EQ(size.has_value(), c.size.has_value());
    if (size) {
      EXPECT_EQ(*size, *c.size);
    } else {
      EXPECT_EQ(*core::find_api_error(size.error()),
                core::ApiError::make(core::ErrorCode::InvalidArgument, "Invalid view page range", false));
    }
  }
}

TEST(ViewsPaging, ListedViewsAfterTheCursor) {
  using S = types::ViewScreen;
  const std::vector<types::ViewSummary> summaries = {
      summary_of("1", "app", S::Application), summary_of("2", "other", S::Document), summary_of("3", "app", S::History),
      summary_of("4", "other", S::Memos),     summary_of("5", "app", S::Navigation),
  };
  struct Case {
    const char* name;
    ViewIdSet eligible;
    std::optional<std::string> cursor;
    std::size_t limit;
    std::vector<std::string> scopes;
    std::optional<std::string> next;
  };
  const std::vector<Case> cases = {
      {"no eligible view lists the other screens", {}, std::nullopt, 200, {"4", "5"}, std::nullopt},
      {"eligible app view", {"app"}, std::nullopt, 200, {"1", "3", "4", "5"}, std::nullopt},
      {"page cut with a next cursor", {"app"}, std::nullopt, 2, {"1", "3"}, "3"},
      {"after the cursor", {"app"}, "3", 200, {"4", "5"}, std::nullopt},
      {"cursor at the last scope", {"app"}, "5", 200, {}, std::nullopt},
      {"exact fit has no next cursor", {"app"}, "3", 2, {"4", "5"}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = take_views_page(summaries, c.eligible, c.cursor, c.limit);
    std::vector<std::string> scopes;
    for (const auto& s : page.items) scopes.push_back(s.scope_id);
    EXPECT_EQ(scopes, c.scopes);
    EXPECT_EQ(page.next_cursor, c.next);
  }
  EXPECT_EQ(views_page_json(types::ViewsPage{}),
            (nlohmann::json{{"items", nlohmann::json::array()}, {"next_cursor", nullptr}}));
}

TEST(ViewReplyChecks, ScopeAndRevision) {
  types::FrontEndViewSnapshot snapshot{summary_of(kScopeA, "v1", types::ViewScreen::Memos, "r2"),
                                       types::ApplicationViewState{}};
  struct Case {
    const char* name;
    std::string scope;
    std::optional<std::string> revision;
    std::optional<core::ApiError> error;
  };
  const std::vector<Case> cases = {
      {"any revision", kScopeA, std::nullopt, std::nullopt},
      {"same revision", kScopeA, "r2", std::nullopt},
      {"changed revision", kScopeA, "r1",
       core::ApiError::make(core::ErrorCode::RevisionConflict, "The view changed; reread it", false)},
      {"another scope", kScopeB, std::nullopt, invalid_native_view_response()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto checked = check_view_reply_scope(snapshot, c.scope, c.revision);
    ASSERT_EQ(checked.has_value(), !c.error.has_value());
    if (!checked) {
      EXPECT_EQ(*core::find_api_error(checked.error()), *c.error);
    }
  }
}

TEST(ViewSnapshotPublishing, LabelNumbersBecomePortableIds) {
  memos_testing::BuiltDatabase db(
      "CREATE TABLE document_label_ids(kind TEXT NOT NULL, local_id INTEGER NOT NULL, portable_id TEXT NOT NULL);"
      "INSERT INTO document_label_ids VALUES('tag',1,'p-tag-1'),('tag',2,'p-tag-2'),('category',1,'p-cat-1');");
  struct Case {
    const char* name;
    std::vector<std::int64_t> tags;
    std::vector<std::int64_t> categories;
    std::optional<std::vector<std::string>> published_tags;  // none: refused
  };
  const std::vector<Case> cases = {
      {"empty lists", {}, {}, std::vector<std::string>{}},
      {"in order", {2, 1}, {1}, std::vector<std::string>{"p-tag-2", "p-tag-1"}},
      {"a category number is not a tag", {1}, {2}, std::nullopt},
      {"unknown tag", {3}, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    types::FiltersViewStateOf<std::int64_t> filters;
    filters.tag_ids = c.tags;
    filters.category_ids = c.categories;
    filters.search = "query";
    auto published = publish_filters_on(db.c, filters);
    ASSERT_EQ(published.has_value(), c.published_tags.has_value());
    if (!published) continue;
    EXPECT_EQ(published->tag_ids, *c.published_tags);
    EXPECT_EQ(published->search, "query");
    EXPECT_EQ(published->category_ids.size(), c.categories.size());
  }
}

TEST(ViewSnapshotPublishing, OtherStatesPassUnchanged) {
  types::FrontEndViewSnapshot snapshot{summary_of(kScopeA, "v1", types::ViewScreen::Navigation),
                                       types::ApplicationViewState{}};
  auto published = publish_view_snapshot(snapshot);
  ASSERT_TRUE(published) << published.error().full_text();
  EXPECT_EQ(published->scope, snapshot.scope);
  EXPECT_TRUE(std::holds_alternative<types::ApplicationViewState>(published->state));
  EXPECT_EQ(view_snapshot_json(*published).at("state").at("kind"), "application");
}

}  // namespace
}  // namespace quillet::view_bridge
