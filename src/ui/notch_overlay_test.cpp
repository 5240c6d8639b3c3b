#include "ui/notch_overlay.h"

#include <gtest/gtest.h>

#include "app_testing/headless_app.h"
#include "platform/shell_headless.h"

namespace quillet::ui {
namespace {

using platform::HeadlessApp;
using platform::HeadlessOp;
using platform::Monitor;

class NotchOverlay : public ::testing::Test {
 protected:
  void SetUp() override {
    app = app_testing::new_headless_app();
    ASSERT_NE(app, nullptr);
  }

  std::shared_ptr<HeadlessApp> app;
};

TEST_F(NotchOverlay, LeftEdgeFollowsThePrimaryMonitor) {
  struct Case {
    const char* name;
    std::optional<Monitor> monitor;
    double x;
  };
  const Case cases[] = {
      {"1512-point display at scale 2", Monitor{"built-in", 3024, 1964, 0, 0, 2.0}, 616},
      {"scale 1", Monitor{"external", 1920, 1080, 0, 0, 1.0}, 820},
      // The monitor's origin is not added.
      {"monitor away from the origin", Monitor{"right", 1920, 1080, 1920, 200, 1.0}, 820},
      {"fractional scale", Monitor{"laptop", 2880, 1800, 0, 0, 1.5}, 820},
      {"exactly 296 points wide", Monitor{"narrow", 592, 400, 0, 0, 2.0}, 8},
      {"narrower than 296 points", Monitor{"narrow", 590, 400, 0, 0, 2.0}, 8},
      {"narrower than the overlay", Monitor{"tiny", 100, 100, 0, 0, 1.0}, 8},
      {"not a number", Monitor{"broken", 0, 0, 0, 0, 0.0}, 8},
      {"no primary monitor", std::nullopt, 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app->set_primary_monitor(c.monitor);
    auto window = ensure_notch_overlay_window(*app);
    ASSERT_TRUE(window.has_value()) << window.error().full_text();
    auto record = app->window_record(kNotchOverlayLabel);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->options.position, (platform::LogicalPosition{c.x, 46}));
    ASSERT_TRUE(app->close_window(kNotchOverlayLabel));
  }
}

TEST_F(NotchOverlay, FailedMonitorQueryPlacesItAt400) {
  app->set_primary_monitor(Monitor{"built-in", 3024, 1964, 0, 0, 2.0});
  app->faults().set(HeadlessOp::PrimaryMonitor, "monitor query failed");
  ASSERT_TRUE(ensure_notch_overlay_window(*app).has_value());
  EXPECT_EQ(app->window_record(kNotchOverlayLabel)->options.position, (platform::LogicalPosition{400, 46}));
}

TEST_F(NotchOverlay, NewWindowIsAHiddenUnfocusedStripAboveOtherWindows) {
  ASSERT_TRUE(app->build_window({.label = "main", .page = "index.html"}));
  ASSERT_EQ(app->focused_window(), "main");

  ASSERT_TRUE(ensure_notch_overlay_window(*app).has_value());
  auto record = app->window_record(kNotchOverlayLabel);
  ASSERT_TRUE(record.has_value());
  const auto& o = record->options;
  EXPECT_EQ(o.page, "index.html?notch-overlay=1");
  EXPECT_EQ(o.title, "Recording");
  EXPECT_EQ(o.inner_size, (platform::LogicalSize{280, 44}));
  EXPECT_EQ(o.decorations, false);
  EXPECT_EQ(o.resizable, false);
  EXPECT_EQ(o.shadow, false);
  EXPECT_EQ(o.transparent, false);
  EXPECT_EQ(o.always_on_top, true);
  EXPECT_EQ(o.always_on_bottom, false);
  EXPECT_EQ(o.visible, false);
  EXPECT_EQ(o.focused, false);
  EXPECT_EQ(o.focusable, true);
  EXPECT_EQ(o.webview_focused, false);
  EXPECT_EQ(o.accept_first_mouse, true);
  EXPECT_FALSE(o.min_inner_size.has_value());

  // It exists hidden and leaves the focus with the main window.
  EXPECT_FALSE(record->visible);
  EXPECT_EQ(app->focused_window(), "main");
}

TEST_F(NotchOverlay, ExistingWindowIsReturnedUnchanged) {
  app->set_primary_monitor(Monitor{"built-in", 3024, 1964, 0, 0, 2.0});
  auto first = ensure_notch_overlay_window(*app);
  ASSERT_TRUE(first.has_value());

  // The monitor changes, and the overlay was shown meanwhile: the second call neither moves nor rebuilds it.
  app->set_primary_monitor(std::nullopt);
  ASSERT_TRUE((*first)->show());
  auto second = ensure_notch_overlay_window(*app);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->get(), first->get());
  EXPECT_EQ(app->open_windows(), std::vector<std::string>{kNotchOverlayLabel});
  EXPECT_EQ(app->window_record(kNotchOverlayLabel)->options.position, (platform::LogicalPosition{616, 46}));
  EXPECT_TRUE(app->window_record(kNotchOverlayLabel)->visible);
}

TEST_F(NotchOverlay, ClosedOrFailedWindowIsCreatedAgainOnTheNextCall) {
  app->faults().set(HeadlessOp::BuildWindow, "window server unavailable", kNotchOverlayLabel);
  auto failed = ensure_notch_overlay_window(*app);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(), "window server unavailable");
  EXPECT_TRUE(app->open_windows().empty());

  app->faults().clear(HeadlessOp::BuildWindow, kNotchOverlayLabel);
  ASSERT_TRUE(ensure_notch_overlay_window(*app).has_value());
  ASSERT_TRUE(app->close_window(kNotchOverlayLabel));
  ASSERT_TRUE(ensure_notch_overlay_window(*app).has_value());
  EXPECT_EQ(app->open_windows(), std::vector<std::string>{kNotchOverlayLabel});
}

}  // namespace
}  // namespace quillet::ui
