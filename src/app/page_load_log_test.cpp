#include "app/page_load_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_testing/headless_app.h"
#include "core/log.h"
#include "platform/shell_headless.h"

namespace quillet::app {
namespace {

// The main window with the page-load handler bound to a logger whose lines the test keeps.
struct MainWindow {
  explicit MainWindow(std::optional<std::string_view> rust_log)
      : logger(rust_log, "1", [this](std::string_view line) { lines.emplace_back(line); }) {
    app = app_testing::new_headless_app();
    EXPECT_TRUE(app->build_window({.label = "main",
                                   .page = "index.html",
                                   .on_page_load = [this](platform::Window& webview, const platform::PageLoad& load) {
                                     log_main_webview_page_load_with(&logger, webview, load);
                                   }}));
  }

  std::vector<std::string> lines;
  core::log::Logger logger;
  std::shared_ptr<platform::HeadlessApp> app;
};

// The line after its timestamp.
std::string without_timestamp(const std::string& line) {
  auto space = line.find(' ');
  return space == std::string::npos ? line : line.substr(space);
}

TEST(MainWebviewPageLoad, OneReloadWritesStartedThenFinished) {
  MainWindow main(std::nullopt);  // the default filter, "quillet=info,warn"
  ASSERT_TRUE(main.app->load_page("main"));
  ASSERT_EQ(main.lines.size(), 2u);
  EXPECT_EQ(without_timestamp(main.lines[0]), "  INFO quillet::app: Main webview page load event=Started\n");
  EXPECT_EQ(without_timestamp(main.lines[1]), "  INFO quillet::app: Main webview page load event=Finished\n");
  // It sends nothing to the front end.
  EXPECT_TRUE(main.app->emitted_events().empty());
}

TEST(MainWebviewPageLoad, NothingAboveInfo) {
  for (const char* filter : {"quillet=warn", "quillet::app=error,info", "warn", "off"}) {
    SCOPED_TRACE(filter);
    MainWindow main(filter);
    ASSERT_TRUE(main.app->load_page("main"));
    EXPECT_TRUE(main.lines.empty());
  }
}

TEST(MainWebviewPageLoad, WithoutInstalledLoggerNothingHappens) {
  // Before logging is installed the plain form has no logger to write to.
  ASSERT_EQ(core::log::installed_logger(), nullptr);
  auto app = app_testing::new_headless_app();
  ASSERT_NE(app, nullptr);
  ASSERT_TRUE(app->build_window({.label = "main", .page = "index.html", .on_page_load = log_main_webview_page_load}));
  EXPECT_TRUE(app->load_page("main"));
}

}  // namespace
}  // namespace quillet::app
