#include "view_bridge/view_registry.h"

#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "view_bridge/test_support/scripted_front_end.h"

namespace quillet::view_bridge {
namespace {

TEST(ConnectedViewQueries, AnswerOverTheBindings) {
  struct Case {
    const char* name;
    ViewBindings bindings;
    bool connected;
    ViewIdSet ids;
  };
  const std::vector<Case> cases = {
      {"empty registry", {}, false, {}},
      {"only entry loading", {{"main", std::nullopt}}, false, {}},
      {"one of two reported", {{"main", "b"}, {"second", std::nullopt}}, false, {"b"}},
      {"both reported, sorted", {{"main", "z"}, {"second", "a"}}, true, {"a", "z"}},
      {"same id twice gives one", {{"main", "v"}, {"second", "v"}}, true, {"v"}},
      {"byte order", {{"a", "b"}, {"b", "B"}, {"c", "\xc3\xa9"}}, true, {"B", "b", "\xc3\xa9"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(all_views_connected(c.bindings), c.connected);
    EXPECT_EQ(connected_view_ids(c.bindings), c.ids);
  }
}

class ViewRegistryTest : public test_support::FrontEndTest {};

TEST_F(ViewRegistryTest, PastDeadlineReturnsTheSetWhenConnectedAndTheErrorWhenNot) {
  const auto past = Clock::now() - std::chrono::seconds(1);
  auto waiting = wait_for_connected_views(core::ErrorCode::CapabilityUnavailable, past);
  ASSERT_FALSE(waiting);
  const core::ApiError* error = core::find_api_error(waiting.error());
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code, core::ErrorCode::CapabilityUnavailable);
  EXPECT_EQ(error->message, "The application view did not finish connecting before the request deadline");
  EXPECT_TRUE(error->retryable);
  EXPECT_EQ(error->details,
            (nlohmann::json{{"completion", "not_started"}, {"phase", "waiting"}, {"reason", "renderer_connecting"}}));

  bind("main", "v2");
  bind("second", "v1");
  bind("third", "v1");
  auto connected = wait_for_connected_views(core::ErrorCode::DraftCapabilityUnavailable, past);
  ASSERT_TRUE(connected);
  EXPECT_EQ(*connected, (ViewIdSet{"v1", "v2"}));
}

TEST_F(ViewRegistryTest, WaitEndsWhenTheLastWindowReports) {
  bind("main", "a");
  register_loading("second");
  auto waiting = std::async(std::launch::async, [] {
    return wait_for_connected_views(core::ErrorCode::DraftCapabilityUnavailable, Clock::now() + std::chrono::hours(1));
  });
  // A change that leaves the registry unconnected wakes the waiter, which goes on waiting.
  handle_page_load_started("second");
  report_view_heartbeat("second", "b");
  auto ids = waiting.get();
  ASSERT_TRUE(ids);
  EXPECT_EQ(*ids, (ViewIdSet{"a", "b"}));
}

TEST_F(ViewRegistryTest, TriggersChangeTheBindings) {
  struct Case {
    const char* name;
    std::function<void()> act;
    ViewBindings expected;
  };
  const std::vector<Case> cases = {
      {"heartbeat binds", [] { report_view_heartbeat("main", "n"); }, {{"main", "n"}, {"second", "s"}}},
      {"heartbeat replaces", [] { report_view_heartbeat("main", "n2"); }, {{"main", "n2"}, {"second", "s"}}},
      {"detach of another view id changes nothing",
       [] { report_view_detached("main", "n"); },
       {{"main", "n2"}, {"second", "s"}}},
      {"detach of the bound view",
       [] { report_view_detached("main", "n2"); },
       {{"main", std::nullopt}, {"second", "s"}}},
      {"page load of the main window keeps its entry",
       [] { handle_page_load_started("main"); },
       {{"main", std::nullopt}, {"second", "s"}}},
      {"page load of an unknown secondary window creates nothing",
       [] { handle_page_load_started("other"); },
       {{"main", std::nullopt}, {"second", "s"}}},
      {"page load of a known secondary window clears it",
       [] { handle_page_load_started("second"); },
       {{"main", std::nullopt}, {"second", std::nullopt}}},
      {"destroyed window leaves", [] { handle_window_destroyed("second"); }, {{"main", std::nullopt}}},
      {"destroyed main window leaves", [] { handle_window_destroyed("main"); }, {}},
      {"page load of the absent main window creates it",
       [] { handle_page_load_started("main"); },
       {{"main", std::nullopt}}},
  };
  labels_ = {"main", "second", "other"};
  report_view_heartbeat("second", "s");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.act();
    EXPECT_EQ(attached_view_bindings(), c.expected);
  }
}

}  // namespace
}  // namespace quillet::view_bridge
