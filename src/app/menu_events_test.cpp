#include "app/menu_events.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "app/app_menu.h"
#include "app/tray.h"
#include "app_testing/headless_app.h"
#include "platform/shell_headless.h"

namespace quillet::app {
namespace {

using platform::HeadlessApp;
using platform::HeadlessOp;

struct Sent {
  std::string name;
  std::string payload;
  bool operator==(const Sent&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Sent& sent) { return out << sent.name << " " << sent.payload; }

// The application with its menu bar, its tray and both handlers, as the setup step leaves them.
class MenuEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    app = app_testing::new_headless_app();
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(build_tray(*app));
    ASSERT_TRUE(build_app_menu(*app));
    app->on_menu_event(handle_app_menu_event);
    // The save items answer only while a memo is open.
    for (auto* slot : {&SAVE_MARKDOWN_MENU_ITEM, &SAVE_PDF_MENU_ITEM, &SAVE_WORD_MENU_ITEM}) {
      ASSERT_TRUE(slot->get()->set_enabled(true));
    }
  }

  // Opens the main window and puts another window in front of it, minimised or not.
  void open_main_behind_another(bool minimized) {
    ASSERT_TRUE(app->build_window({.label = "main", .page = "index.html"}));
    if (minimized) {
      ASSERT_TRUE(app->minimize_window("main"));
    }
    ASSERT_TRUE(app->build_window({.label = "other", .page = "index.html"}));
    ASSERT_EQ(app->focused_window(), "other");
  }

  std::vector<Sent> sent() const {
    std::vector<Sent> events;
    for (const auto& e : app->emitted_events()) events.push_back({e.name, e.payload});
    return events;
  }

  std::shared_ptr<HeadlessApp> app;
};

struct Row {
  const char* id;
  bool raises;
  const char* event;
  const char* payload;
};

constexpr Row kAppMenuRows[] = {
    {"menu-record", false, "tray-toggle-record", "null"},
    {"menu-preset-record", false, "tray-preset-record", "null"},
    {"menu-from-text", true, "tray-from-text", "null"},
    {"menu-load-file", true, "tray-load-file", "null"},
    {"menu-settings", true, "open-settings", "null"},
    {"menu-help", true, "open-help", "null"},
    {"menu-resources", true, "open-resource-manager", "null"},
    {"menu-save-markdown", true, "menu-save-markdown", "null"},
    {"menu-save-pdf", true, "menu-save-pdf", "null"},
    {"menu-save-word", true, "menu-save-word", "null"},
    {"menu-import-markdown", true, "menu-import-markdown", "null"},
    {"menu-export-backup", true, "menu-export-backup", "null"},
    {"menu-import-backup", true, "menu-import-backup", "null"},
    {"menu-tab-memos", true, "panel-bottom-tab", R"("memos")"},
    {"menu-tab-reminders", true, "panel-bottom-tab", R"("reminders")"},
    {"menu-tab-agents", true, "panel-bottom-tab", R"("ai-assistant")"},
    {"menu-tab-drafts", true, "panel-bottom-tab", R"("unsaved")"},
    {"menu-tab-notifications", true, "panel-bottom-tab", R"("notifications")"},
};

constexpr Row kTrayRows[] = {
    {"record", false, "tray-toggle-record", "null"},
    {"preset-record", false, "tray-preset-record", "null"},
    {"from-text", true, "tray-from-text", "null"},
    {"load-file", true, "tray-load-file", "null"},
    {"memos", true, "panel-bottom-tab", R"("memos")"},
    {"due", true, "panel-bottom-tab", R"("reminders")"},
    {"agents", true, "panel-bottom-tab", R"("ai-assistant")"},
    {"drafts", true, "panel-bottom-tab", R"("unsaved")"},
    {"notifications", true, "panel-bottom-tab", R"("notifications")"},
    {"settings", true, "open-settings", "null"},
    {"help", true, "open-help", "null"},
};

TEST_F(MenuEvents, ClicksSendTheirEventAndRaiseTheMainWindowWhenTheTableSaysSo) {
  struct Menu {
    const char* name;
    std::span<const Row> rows;
    bool tray;
  };
  for (const Menu& menu : {Menu{"application menu", kAppMenuRows, false}, Menu{"tray menu", kTrayRows, true}}) {
    for (const Row& row : menu.rows) {
      for (bool minimized : {false, true}) {
        SCOPED_TRACE(std::string(menu.name) + " " + row.id + (minimized ? " (main minimised)" : ""));
        SetUp();
        open_main_behind_another(minimized);

        ASSERT_TRUE(menu.tray ? app->click_tray_menu_item(kTrayId, row.id) : app->click_menu_item(row.id));

        // Exactly one event, from the handler of the clicked menu: the other handler ignores the id.
        EXPECT_EQ(sent(), (std::vector<Sent>{{row.event, row.payload}}));
        EXPECT_EQ(app->focused_window(), row.raises ? "main" : "other");
        auto main = app->window_record("main");
        EXPECT_EQ(main->minimized, minimized && !row.raises);
        EXPECT_TRUE(main->visible);
      }
    }
  }
}

TEST_F(MenuEvents, HiddenMainWindowIsShownByTheItemsThatRaiseIt) {
  ASSERT_TRUE(app->build_window({.label = "main", .page = "index.html"}));
  ASSERT_TRUE(app->hide_window("main"));

  ASSERT_TRUE(app->click_tray_menu_item(kTrayId, "record"));
  EXPECT_FALSE(app->window_record("main")->visible);

  ASSERT_TRUE(app->click_menu_item("menu-help"));
  EXPECT_TRUE(app->window_record("main")->visible);
  EXPECT_EQ(app->focused_window(), "main");
}

TEST_F(MenuEvents, WithoutMainWindowTheApplicationMenuStillSendsEverything) {
  for (const Row& row : kAppMenuRows) {
    SCOPED_TRACE(row.id);
    SetUp();
    ASSERT_TRUE(app->click_menu_item(row.id));
    EXPECT_EQ(sent(), (std::vector<Sent>{{row.event, row.payload}}));
  }
}

TEST_F(MenuEvents, WithoutMainWindowTheTraySendsOnlyCaptureEvents) {
  ASSERT_TRUE(app->build_window({.label = "main", .page = "index.html"}));
  ASSERT_TRUE(app->close_window("main"));
  for (const Row& row : kTrayRows) {
    ASSERT_TRUE(app->click_tray_menu_item(kTrayId, row.id)) << row.id;
  }
  EXPECT_EQ(sent(), (std::vector<Sent>{{"tray-toggle-record", "null"},
                                       {"tray-preset-record", "null"},
                                       {"tray-from-text", "null"},
                                       {"tray-load-file", "null"}}));
}

TEST_F(MenuEvents, TrayQuitEndsTheApplicationWithZero) {
  ASSERT_TRUE(app->build_window({.label = "main", .page = "index.html"}));
  ASSERT_TRUE(app->click_tray_menu_item(kTrayId, "quit"));
  EXPECT_EQ(app->requested_exit_code(), 0);
  EXPECT_TRUE(app->emitted_events().empty());
}

TEST_F(MenuEvents, UnknownIdsAreIgnored) {
  ASSERT_TRUE(app->build_window({.label = "main", .page = "index.html"}));
  ASSERT_TRUE(app->build_window({.label = "other", .page = "index.html"}));
  // Ids of the other menu, a standard item's, near misses in case and length.
  for (const char* id : {"quit", "record", "menu-quit", "Menu-Record", "menu-record ", "menu-tab", "", "RECORD",
                         "menu-settings-x"}) {
    handle_app_menu_event(*app, platform::MenuEvent{id});
  }
  for (const char* id : {"menu-record", "menu-settings", "Quit", "quit ", "record-", "Settings", ""}) {
    handle_tray_menu_event(*app, platform::MenuEvent{id});
  }
  EXPECT_TRUE(app->emitted_events().empty());
  EXPECT_EQ(app->focused_window(), "other");
  EXPECT_FALSE(app->requested_exit_code().has_value());
}

TEST_F(MenuEvents, FailuresAreIgnoredAndTheNextStepStillRuns) {
  open_main_behind_another(true);
  app->faults().set(HeadlessOp::WindowShow, "show failed", "main");
  app->faults().set(HeadlessOp::WindowUnminimize, "unminimize failed", "main");
  ASSERT_TRUE(app->click_menu_item("menu-settings"));
  // Show and un-minimise failed; the focus request and the event still went out.
  EXPECT_EQ(app->focused_window(), "main");
  EXPECT_TRUE(app->window_record("main")->minimized);
  EXPECT_EQ(sent(), (std::vector<Sent>{{"open-settings", "null"}}));

  app->faults().set(HeadlessOp::WindowSetFocus, "focus failed", "main");
  app->faults().set(HeadlessOp::Emit, "emit failed");
  ASSERT_TRUE(app->click_tray_menu_item(kTrayId, "help"));
  EXPECT_EQ(sent().size(), 1u);
}

}  // namespace
}  // namespace quillet::app
