#include "startup_recovery/recovery_start.h"

#include <gtest/gtest.h>

#include "app_testing/headless_app.h"
#include "platform/shell_headless.h"

namespace quillet::startup_recovery {
namespace {

TEST(StartupErrorScript, FailureTextAsAJsonString) {
  EXPECT_EQ(startup_error_script("Failed to open app.db: disk I/O error"),
            R"(window.__QUILLET_STARTUP_ERROR__ = "Failed to open app.db: disk I/O error";)");
  EXPECT_EQ(startup_error_script("a \"quoted\" \\ path\nnext"),
            R"(window.__QUILLET_STARTUP_ERROR__ = "a \"quoted\" \\ path\nnext";)");
}

TEST(StorageRecovery, OpensOnlyTheRecoveryWindowWithTheFailureText) {
  auto app = app_testing::new_headless_app();
  ASSERT_NE(app, nullptr);
  const core::Error error = core::Error::os(5).wrap("Failed to open app.db");
  ASSERT_TRUE(enter_storage_recovery(*app, error).has_value());

  EXPECT_EQ(app->open_windows(), std::vector<std::string>{"main"});
  const auto window = app->window_record("main");
  ASSERT_TRUE(window.has_value());
  EXPECT_EQ(window->options.page, "index.html");
  EXPECT_EQ(window->options.title, "Velmora \u2014 Recovery");
  EXPECT_FALSE(window->options.inner_size.has_value());
  EXPECT_EQ(window->options.initialization_scripts,
            std::vector<std::string>{startup_error_script("Failed to open app.db: " + error.cause()->message())});

  auto state = app->try_state<StartupErrorState>();
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->failure_text, "Failed to open app.db: Input/output error (os error 5)");
}

TEST(StorageRecovery, WindowFailureIsReturned) {
  auto app = app_testing::new_headless_app();
  ASSERT_NE(app, nullptr);
  app->faults().set(platform::HeadlessOp::BuildWindow, "no windows", "main");
  auto entered = enter_storage_recovery(*app, core::Error("broken"));
  ASSERT_FALSE(entered.has_value());
  EXPECT_EQ(entered.error().message(), "no windows");
}

}  // namespace
}  // namespace quillet::startup_recovery
