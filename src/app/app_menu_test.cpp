#include "app/app_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/menu_events.h"
#include "app_testing/headless_app.h"
#include "core/text.h"
#include "platform/shell_headless.h"

namespace quillet::app {
namespace {

using platform::HeadlessApp;
using platform::HeadlessOp;
using platform::StandardItemKind;

const platform::Image kWindowIcon{2, 1, {1, 2, 3, 4, 5, 6, 7, 8}};

std::string kind_name(StandardItemKind kind) {
  switch (kind) {
    case StandardItemKind::About: return "About";
    case StandardItemKind::Separator: return "Separator";
    case StandardItemKind::Hide: return "Hide";
    case StandardItemKind::HideOthers: return "HideOthers";
    case StandardItemKind::ShowAll: return "ShowAll";
    case StandardItemKind::Quit: return "Quit";
    case StandardItemKind::CloseWindow: return "CloseWindow";
    case StandardItemKind::Undo: return "Undo";
    case StandardItemKind::Redo: return "Redo";
    case StandardItemKind::Cut: return "Cut";
    case StandardItemKind::Copy: return "Copy";
    case StandardItemKind::Paste: return "Paste";
    case StandardItemKind::SelectAll: return "SelectAll";
    case StandardItemKind::Minimize: return "Minimize";
    case StandardItemKind::Maximize: return "Maximize";
    case StandardItemKind::Fullscreen: return "Fullscreen";
  }
  return "?";
}

// One line per entry: "<id> | <label> | on/off | <accelerator>" for a plain item, "[<kind>] <label>" for a
// standard item ("-" for the platform's own label), "---" for a separator.
std::vector<std::string> describe(const std::vector<platform::MenuEntry>& entries) {
  std::vector<std::string> lines;
  for (const auto& entry : entries) {
    if (const auto* item = std::get_if<std::shared_ptr<platform::MenuItem>>(&entry.value)) {
      const auto& i = **item;
      lines.push_back(i.id() + " | " + i.text() + " | " + (i.is_enabled() ? "on" : "off") + " | " +
                      i.accelerator().value_or("-"));
    } else if (const auto* standard = std::get_if<platform::StandardItem>(&entry.value)) {
      if (standard->kind == StandardItemKind::Separator) {
        lines.push_back("---");
      } else {
        lines.push_back(core::concat({"[", kind_name(standard->kind), "] ", standard->label.value_or("-")}));
      }
    } else {
      lines.push_back("submenu " + std::get<platform::Submenu>(entry.value).title);
    }
  }
  return lines;
}

class AppMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto* slot : {&SAVE_MARKDOWN_MENU_ITEM, &SAVE_PDF_MENU_ITEM, &SAVE_WORD_MENU_ITEM}) slot->store(nullptr);
    app = app_testing::new_headless_app(kWindowIcon);
    ASSERT_NE(app, nullptr);
  }

  const platform::Submenu& submenu(std::size_t index) {
    menu = app->app_menu();
    EXPECT_TRUE(menu.has_value());
    return std::get<platform::Submenu>(menu->entries.at(index).value);
  }

  std::shared_ptr<HeadlessApp> app;
  std::optional<platform::Menu> menu;
};

TEST_F(AppMenu, SevenSubmenusWithTheirItemsInOrder) {
  ASSERT_TRUE(build_app_menu(*app));

  struct Expected {
    std::string title;
    std::vector<std::string> lines;
  };
  const Expected expected[] = {
      {"Velmora",
       {"[About] About Velmora", "---", "menu-settings | Settings… | on | CmdOrCtrl+,", "---", "[Hide] Hide Velmora",
        "[HideOthers] -", "[ShowAll] -", "---", "[Quit] Quit Velmora"}},
      {"Capture",
       {"menu-record | Start / Stop Recording | on | -", "menu-preset-record | Record with Template | on | -",
        "menu-from-text | New Note from Text… | on | -", "menu-load-file | Transcribe Audio or Video… | on | -"}},
      {"File",
       {"menu-save-markdown | Save Memo as Markdown… | off | CmdOrCtrl+S",
        "menu-save-pdf | Save Memo as PDF… | off | CmdOrCtrl+Shift+S", "menu-save-word | Save Memo as Word… | off | -",
        "menu-import-markdown | Import Markdown Notes… | on | CmdOrCtrl+O", "---",
        "menu-export-backup | Export Backup… | on | -", "menu-import-backup | Import Backup… | on | -", "---",
        "[CloseWindow] -"}},
      {"Edit", {"[Undo] -", "[Redo] -", "---", "[Cut] -", "[Copy] -", "[Paste] -", "[SelectAll] -"}},
      {"View",
       {"menu-tab-memos | Memos | on | -", "menu-tab-reminders | Reminders | on | -",
        "menu-tab-agents | Agents | on | -", "menu-tab-drafts | Drafts | on | -", "menu-tab-notifications | Notifications | on | -", "---",
        "menu-resources | Resource Manager | on | -"}},
      {"Window", {"[Minimize] -", "[Maximize] -", "[Fullscreen] -"}},
      {"Help", {"menu-help | How This App Works | on | -"}},
  };

  auto installed = app->app_menu();
  ASSERT_TRUE(installed.has_value());
  ASSERT_EQ(installed->entries.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].title);
    const auto& sub = std::get<platform::Submenu>(installed->entries[i].value);
    EXPECT_EQ(sub.title, expected[i].title);
    EXPECT_TRUE(sub.enabled);
    EXPECT_EQ(describe(sub.entries), expected[i].lines);
  }

  // The labels use the one-character ellipsis U+2026.
  EXPECT_EQ(SAVE_PDF_MENU_ITEM.get()->text(), "Save Memo as PDF\xE2\x80\xA6");

  // The About item shows the display name, the version and the default window icon.
  const auto& about = std::get<platform::StandardItem>(std::get<platform::Submenu>(installed->entries[0].value)
                                                           .entries[0]
                                                           .value);
  ASSERT_TRUE(about.about.has_value());
  EXPECT_EQ(*about.about, (platform::AboutMetadata{"Velmora", "0.6.1", kWindowIcon}));
}

TEST_F(AppMenu, AboutHasNoIconWithoutADefaultWindowIcon) {
  auto created = HeadlessApp::create(platform::AppConfig{"Velmora", "1.2.3", "com.quillet", std::nullopt});
  ASSERT_TRUE(created.has_value());
  ASSERT_TRUE(build_app_menu(**created));
  const auto installed = (*created)->app_menu();
  ASSERT_TRUE(installed.has_value());
  const auto& about =
      std::get<platform::StandardItem>(std::get<platform::Submenu>(installed->entries[0].value).entries[0].value);
  EXPECT_EQ(*about.about, (platform::AboutMetadata{"Velmora", "1.2.3", std::nullopt}));
}

TEST_F(AppMenu, SaveItemsFollowTheirSlotsAndWorkOnlyWhileEnabled) {
  ASSERT_TRUE(build_app_menu(*app));
  app->on_menu_event(handle_app_menu_event);
  ASSERT_TRUE(app->build_window({.label = "main", .page = "index.html"}));

  // The slots hold the very items of the menu bar.
  const auto& file = submenu(2);
  EXPECT_EQ(std::get<std::shared_ptr<platform::MenuItem>>(file.entries[0].value), SAVE_MARKDOWN_MENU_ITEM.get());
  EXPECT_EQ(std::get<std::shared_ptr<platform::MenuItem>>(file.entries[1].value), SAVE_PDF_MENU_ITEM.get());
  EXPECT_EQ(std::get<std::shared_ptr<platform::MenuItem>>(file.entries[2].value), SAVE_WORD_MENU_ITEM.get());

  // Right after start-up the save items are greyed out: their accelerators do nothing.
  for (const char* id : {"menu-save-markdown", "menu-save-pdf", "menu-save-word"}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(app->click_menu_item(id).has_value());
  }
  EXPECT_TRUE(app->emitted_events().empty());

  // Import is on from the start, with no memo open.
  ASSERT_TRUE(app->click_menu_item("menu-import-markdown"));
  ASSERT_EQ(app->emitted_events().size(), 1u);
  EXPECT_EQ(app->emitted_events()[0].name, "menu-import-markdown");

  // The front end reports an open memo: enabled through the slots, the items work in the menu.
  for (auto* slot : {&SAVE_MARKDOWN_MENU_ITEM, &SAVE_PDF_MENU_ITEM, &SAVE_WORD_MENU_ITEM}) {
    ASSERT_TRUE(slot->get()->set_enabled(true));
  }
  ASSERT_TRUE(app->click_menu_item("menu-save-pdf"));
  EXPECT_EQ(app->emitted_events().back().name, "menu-save-pdf");

  // And it reports none again.
  ASSERT_TRUE(SAVE_PDF_MENU_ITEM.get()->set_enabled(false));
  EXPECT_FALSE(app->click_menu_item("menu-save-pdf").has_value());
  EXPECT_EQ(app->emitted_events().size(), 2u);
}

TEST_F(AppMenu, SecondBuildReplacesTheMenuAndTheSlots) {
  ASSERT_TRUE(build_app_menu(*app));
  auto first = SAVE_WORD_MENU_ITEM.get();
  std::weak_ptr<platform::MenuItem> first_weak = first;
  first.reset();
  ASSERT_TRUE(build_app_menu(*app));
  // The earlier item is released once the earlier menu is gone: nothing holds it any more.
  EXPECT_TRUE(first_weak.expired());
  EXPECT_EQ(std::get<std::shared_ptr<platform::MenuItem>>(submenu(2).entries[2].value), SAVE_WORD_MENU_ITEM.get());
}

TEST_F(AppMenu, FailureStopsTheBuildAndInstallsNoMenu) {
  struct Case {
    HeadlessOp op;
    const char* target;
    bool markdown_slot_filled;
    bool pdf_slot_filled;
  };
  const Case cases[] = {
      {HeadlessOp::NewMenuItem, "menu-settings", false, false},
      // Slots filled before the failure keep their items.
      {HeadlessOp::NewMenuItem, "menu-save-pdf", true, false},
      {HeadlessOp::NewMenuItem, "menu-help", true, true},
      {HeadlessOp::SetMenu, "", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    SetUp();
    app->faults().set(c.op, "shell refused", c.target);
    auto built = build_app_menu(*app);
    ASSERT_FALSE(built.has_value());
    EXPECT_EQ(built.error().message(), "shell refused");
    EXPECT_FALSE(app->app_menu().has_value());
    EXPECT_EQ(SAVE_MARKDOWN_MENU_ITEM.get() != nullptr, c.markdown_slot_filled);
    EXPECT_EQ(SAVE_PDF_MENU_ITEM.get() != nullptr, c.pdf_slot_filled);
  }
}

TEST_F(AppMenu, StandardQuitIsCarriedOutByThePlatform) {
  ASSERT_TRUE(build_app_menu(*app));
  app->on_menu_event(handle_app_menu_event);
  ASSERT_TRUE(app->click_standard_item(StandardItemKind::Quit));
  EXPECT_EQ(app->requested_exit_code(), 0);
  EXPECT_TRUE(app->emitted_events().empty());
}

}  // namespace
}  // namespace quillet::app
