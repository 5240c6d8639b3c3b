#include "shared/events.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app_testing/headless_app.h"
#include "platform/shell_headless.h"

namespace quillet::shared {
namespace {

using app_testing::new_headless_app;

TEST(EmitEventToWebviews, PayloadIsCompactJsonAndNullWithoutOne) {
  auto app = new_headless_app();
  ASSERT_TRUE(app->build_window({.label = "main", .page = "index.html"}));
  ASSERT_TRUE(app->build_window({.label = "renderer", .page = "index.html", .visible = false}));

  ASSERT_TRUE(emit_event_to_webviews(*app, "memos-changed"));
  ASSERT_TRUE(emit_event_to_webviews(*app, "panel-bottom-tab", nlohmann::json("rem\"inders")));
  ASSERT_TRUE(emit_event_to_webviews(*app, "state-changed", nlohmann::json{{"b", 1}, {"a", nullptr}}));

  auto events = app->emitted_events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].name, "memos-changed");
  EXPECT_EQ(events[0].payload, "null");
  EXPECT_EQ(events[1].payload, R"("rem\"inders")");
  EXPECT_EQ(events[2].payload, R"({"a":null,"b":1})");
  // Hidden windows receive every event too.
  EXPECT_EQ(events[0].receivers, (std::vector<std::string>{"main", "renderer"}));
}

TEST(EmitEventToWebviews, RefusedNameReachesNobody) {
  auto app = new_headless_app();
  ASSERT_TRUE(app->build_window({.label = "main", .page = "index.html"}));
  auto sent = emit_event_to_webviews(*app, "memos changed");
  ASSERT_FALSE(sent.has_value());
  EXPECT_NE(sent.error().find<platform::InvalidEventName>(), nullptr);
  EXPECT_TRUE(app->emitted_events().empty());
}

TEST(EmitEventToWebviews, NoWindowIsNoError) {
  auto app = new_headless_app();
  ASSERT_TRUE(emit_event_to_webviews(*app, "memos-changed"));
  ASSERT_EQ(app->emitted_events().size(), 1u);
  EXPECT_TRUE(app->emitted_events()[0].receivers.empty());
}

}  // namespace
}  // namespace quillet::shared
