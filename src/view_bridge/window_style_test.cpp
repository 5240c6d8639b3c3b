#include "view_bridge/window_style.h"

#include <thread>

#include <gtest/gtest.h>

#include "platform/shell_headless.h"

namespace quillet::view_bridge {
namespace {

struct StyledOverlay {
  std::shared_ptr<platform::HeadlessApp> app;
  std::shared_ptr<platform::Window> window;

  StyledOverlay() {
    app = *platform::HeadlessApp::create(platform::AppConfig{});
    window = *app->build_window({.label = "notch-overlay", .page = "index.html?notch-overlay=1"});
  }
  std::optional<double> radius() const { return app->window_record("notch-overlay")->rounded_corner_radius; }
};

TEST(RoundedWindowStyle, OnTheMainThreadItIsInPlaceAtOnce) {
  StyledOverlay overlay;
  apply_rounded_window_style(*overlay.app, overlay.window);
  EXPECT_EQ(overlay.radius(), 16.0);
  apply_rounded_window_style(*overlay.app, overlay.window);  // again: no change
  EXPECT_EQ(overlay.radius(), 16.0);
}

TEST(RoundedWindowStyle, FromAWorkerItWaitsForTheMainThread) {
  StyledOverlay overlay;
  std::thread([&] {
    apply_rounded_window_style(*overlay.app, overlay.window);
    ASSERT_TRUE(overlay.app->run_on_main_thread([app = overlay.app.get()] { app->request_exit(0); }));
  }).join();
  EXPECT_EQ(overlay.radius(), std::nullopt);
  // The loop runs the queued style, then the exit request queued after it.
  auto ran = overlay.app->run([](platform::App&) -> core::Result<void> { return {}; });
  ASSERT_TRUE(ran);
  EXPECT_EQ(overlay.radius(), 16.0);
}

TEST(RoundedWindowStyle, FailuresAreDropped) {
  StyledOverlay overlay;
  overlay.app->faults().set(platform::HeadlessOp::WindowRoundedStyle, "No native view");
  apply_rounded_window_style(*overlay.app, overlay.window);
  EXPECT_EQ(overlay.radius(), std::nullopt);
  ASSERT_TRUE(overlay.app->close_window("notch-overlay"));
  overlay.app->faults().clear(platform::HeadlessOp::WindowRoundedStyle);
  apply_rounded_window_style(*overlay.app, overlay.window);  // a closed window: nothing happens
  EXPECT_EQ(overlay.radius(), std::nullopt);
}

}  // namespace
}  // namespace quillet::view_bridge
