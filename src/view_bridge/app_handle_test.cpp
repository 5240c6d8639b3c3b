#include "view_bridge/app_handle.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/shell_headless.h"

namespace quillet::view_bridge {
namespace {

std::shared_ptr<platform::HeadlessApp> headless_app_with_main_window() {
  auto app = *platform::HeadlessApp::create(platform::AppConfig{});
  EXPECT_TRUE(app->build_window({.label = "main", .page = "index.html"}));
  return app;
}

TEST(ApplicationHandle, EmittersFollowTheSlot) {
  set_global_app_handle(nullptr);
  emit_app_event("memos-changed");  // no handle yet: nothing is sent, nothing is kept
  auto first = headless_app_with_main_window();
  set_global_app_handle(first);
  EXPECT_TRUE(first->emitted_events().empty());

  auto clone = global_app_handle();
  auto second = headless_app_with_main_window();
  set_global_app_handle(second);
  EXPECT_EQ(global_app_handle(), second);
  EXPECT_EQ(clone, first);  // a clone taken before still works
  EXPECT_TRUE(clone->emit("earlier-clone", "1"));

  emit_app_event("memos-changed");
  emit_app_event("panel-bottom-tab", nlohmann::json{{"tab", "reminders"}});
  second->faults().set(platform::HeadlessOp::Emit, "refused");
  emit_app_event("refused-event");  // the failure is dropped
  ASSERT_EQ(second->emitted_events().size(), 2u);
  EXPECT_EQ(second->emitted_events()[0].payload, "null");
  EXPECT_EQ(second->emitted_events()[1].payload, R"({"tab":"reminders"})");
  EXPECT_EQ(first->emitted_events().size(), 1u);
  set_global_app_handle(nullptr);
}

}  // namespace
}  // namespace quillet::view_bridge
