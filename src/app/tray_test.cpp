#include "app/tray.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_config.h"
#include "app/image_decode.h"
#include "app/menu_events.h"
#include "app/tray_images.h"
#include "app_testing/headless_app.h"
#include "core/sqlite.h"
#include "core/test_support/env_guard.h"
#include "core/test_support/temp_dir.h"
#include "db/db.h"
#include "platform/shell_headless.h"
#include "settings/settings_store.h"

namespace quillet::app {
namespace {

namespace fs = std::filesystem;
using platform::HeadlessApp;
using platform::HeadlessOp;

const platform::Image kTrayWindowIcon{1, 1, {10, 20, 30, 255}};

TEST(TrayLabelWithHotkey, Cases) {
  struct Case {
    const char* label;
    bool enabled;
    const char* hotkey;
    const char* shown;
  };
  const Case cases[] = {
      {"Record", true, "Alt+Command+R", "Record (⌥ ⌘ R)"},
      {"Load File", true, "Control+Shift+F", "Load File (⌃ ⇧ F)"},
      // Off, blank or only white space: the bare label.
      {"Load File", false, "Alt+Command+F", "Load File"},
      {"Load File", true, "", "Load File"},
      {"Load File", true, "   ", "Load File"},
      {"Load File", true, "\t\xE3\x80\x80\n", "Load File"},  // Unicode white space (U+3000) counts too
      // Literal, case-sensitive replacement in the fixed order.
      {"Record", true, "CommandOrControl+Shift+K", "Record (⌘Or⌃ ⇧ K)"},
      {"Record", true, "alt+r", "Record (alt r)"},
      {"Record", true, "  Alt+Command+R \u2003", "Record (⌥ ⌘ R)"},  // trimmed before converting
      {"Record", true, "Alt++", "Record (⌥  )"},
      {"Record", true, "ShiftShift", "Record (⇧⇧)"},
      {"Stop Record", true, "F5", "Stop Record (F5)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " / " + c.hotkey);
    EXPECT_EQ(tray_label_with_hotkey(c.label, c.enabled, c.hotkey), c.shown);
  }
}

TEST(TrayImages, DecodeTo44By44Rgba) {
  for (bool recording : {false, true}) {
    SCOPED_TRACE(recording);
    auto image = tray_icon_image(recording);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 44u);
    EXPECT_EQ(image->height, 44u);
    EXPECT_EQ(image->rgba.size(), 44u * 44u * 4u);
  }
  EXPECT_NE(tray_icon_image(false), tray_icon_image(true));
  // The idle image is a template: black, drawn only through its alpha channel.
  auto idle = *tray_icon_image(false);
  bool opaque_seen = false;
  for (std::size_t i = 0; i < idle.rgba.size(); i += 4) {
    if (idle.rgba[i + 3] == 255) opaque_seen = true;
    if (idle.rgba[i + 3] != 0) {
      EXPECT_EQ(idle.rgba[i] + idle.rgba[i + 1] + idle.rgba[i + 2], 0) << i;
    }
  }
  EXPECT_TRUE(opaque_seen);
}

TEST(TrayImages, DamagedPngIsNotDecoded) {
  auto png = idle_tray_png();
  std::vector<std::uint8_t> bytes(png.begin(), png.end());
  EXPECT_FALSE(decode_png_rgba({}).has_value());
  EXPECT_FALSE(decode_png_rgba(std::span(bytes).first(bytes.size() / 2)).has_value());  // cut short
  bytes[bytes.size() / 2] ^= 0xFF;  // the compressed pixels damaged: the check sum no longer matches
  EXPECT_FALSE(decode_png_rgba(bytes).has_value());
  const std::uint8_t not_png[] = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
  EXPECT_FALSE(decode_png_rgba(not_png).has_value());
}

core::Result<void> create_settings_table(core::Connection& c) {
  return c.execute("CREATE TABLE app_settings (id TEXT PRIMARY KEY, settings_json TEXT NOT NULL)");
}

// An application with its tray built and a settings database of the test's own (the data directory override
// points into the test's folder, so nothing of the user's is read).
class Tray : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(database.init(root_ / "db", &create_settings_table).has_value());
    database.set_document_store_hooks({[] { return true; }, {}, {}});

    TRAY_RECORDING.store(false);
    app = app_testing::new_headless_app(kTrayWindowIcon);
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(build_tray(*app));
  }
  void save(const settings::AppSettings& s) { ASSERT_TRUE(settings::save_app_settings(database, s).has_value()); }

  // The labels of the four capture items, in menu order.
  std::vector<std::string> capture_labels() const {
    std::vector<std::string> labels;
    for (const auto* slot : {&TRAY_RECORD_ITEM, &TRAY_PRESET_RECORD_ITEM, &TRAY_LOAD_FILE_ITEM, &TRAY_FROM_TEXT_ITEM}) {
      labels.push_back(slot->get() ? slot->get()->text() : "(empty)");
    }
    return labels;
  }

  platform::HeadlessApp::TrayRecord tray() const { return *app->tray_record(kTrayId); }

  db::AppDatabase database;
  std::shared_ptr<HeadlessApp> app;

 private:
  quillet::test_support::TempDir dir_{"tray"};
  const fs::path root_ = dir_.path();
  quillet::test_support::EnvGuard env_{"QUILLET_DATA_DIR", (root_ / "data").string()};
};

TEST_F(Tray, BuiltWithItsIdentityImageAndFifteenEntries) {
  auto record = tray();
  const auto& o = record.options;
  EXPECT_EQ(o.id, "main");
  EXPECT_EQ(o.tooltip, "Velmora");
  EXPECT_EQ(o.icon, tray_icon_image(false));
  EXPECT_TRUE(o.icon_as_template);
  EXPECT_FALSE(o.title.has_value());
  EXPECT_TRUE(o.menu_on_left_click);
  ASSERT_TRUE(o.on_menu_event);

  ASSERT_TRUE(o.menu.has_value());
  std::vector<std::string> entries;
  for (const auto& entry : o.menu->entries) {
    if (const auto* item = std::get_if<std::shared_ptr<platform::MenuItem>>(&entry.value)) {
      const auto& i = **item;
      EXPECT_TRUE(i.is_enabled()) << i.id();
      EXPECT_FALSE(i.accelerator().has_value()) << i.id();
      entries.push_back(i.id() + " " + i.text());
    } else {
      EXPECT_EQ(std::get<platform::StandardItem>(entry.value).kind, platform::StandardItemKind::Separator);
      entries.push_back("---");
    }
  }
  EXPECT_EQ(entries, (std::vector<std::string>{"memos Memos", "due Reminders", "agents Agents", "drafts Drafts",
                                               "notifications Notifications", "---", "record Record",
                                               "preset-record Record with Template", "load-file Load File",
                                               "from-text From Text", "---", "settings Settings", "help Help", "---",
                                               "quit Quit"}));

  // The slots hold the menu's own capture items.
  EXPECT_EQ(platform::find_menu_item(*o.menu, "record"), TRAY_RECORD_ITEM.get());
  EXPECT_EQ(platform::find_menu_item(*o.menu, "preset-record"), TRAY_PRESET_RECORD_ITEM.get());
  EXPECT_EQ(platform::find_menu_item(*o.menu, "load-file"), TRAY_LOAD_FILE_ITEM.get());
  EXPECT_EQ(platform::find_menu_item(*o.menu, "from-text"), TRAY_FROM_TEXT_ITEM.get());
}

TEST_F(Tray, BuildFailureIsReturned) {
  for (const char* id : {"memos", "from-text", "quit"}) {
    SCOPED_TRACE(id);
    auto failing = app_testing::new_headless_app(kTrayWindowIcon);
    ASSERT_NE(failing, nullptr);
    failing->faults().set(HeadlessOp::NewMenuItem, "no menus today", id);
    auto built = build_tray(*failing);
    ASSERT_FALSE(built.has_value());
    EXPECT_EQ(built.error().message(), "no menus today");
    EXPECT_FALSE(failing->tray_record(kTrayId).has_value());
  }
  auto failing = app_testing::new_headless_app(kTrayWindowIcon);
  ASSERT_NE(failing, nullptr);
  failing->faults().set(HeadlessOp::BuildTray, "no tray area");
  EXPECT_FALSE(build_tray(*failing).has_value());
}

TEST_F(Tray, LabelsShowTheEnabledHotkeys) {
  settings::AppSettings s;
  s.hotkey = "Alt+Command+R";
  s.hotkey_enabled = true;
  s.preset_transcription_hotkey = "Control+Shift+P";
  s.preset_transcription_hotkey_enabled = true;
  s.load_file_hotkey = "Alt+Command+F";
  s.load_file_hotkey_enabled = false;  // off: bare label
  s.from_text_hotkey = "   ";
  s.from_text_hotkey_enabled = true;  // blank: bare label
  save(s);

  refresh_tray_menu_labels(database);
  EXPECT_EQ(capture_labels(), (std::vector<std::string>{"Record (⌥ ⌘ R)", "Record with Template (⌃ ⇧ P)",
                                                        "Load File", "From Text"}));
}

TEST_F(Tray, UnreadableSettingsGiveTheDefaultLabels) {
  db::AppDatabase closed;  // every load fails: "App database not initialized"
  save([] {
    settings::AppSettings s;
    s.load_file_hotkey_enabled = true;
    return s;
  }());
  refresh_tray_menu_labels(closed);
  // The default settings: only the record hotkey (Alt+Command+R) is on.
  EXPECT_EQ(capture_labels(),
            (std::vector<std::string>{"Record (⌥ ⌘ R)", "Record with Template", "Load File", "From Text"}));
}

TEST_F(Tray, RecordingStateShowsInTitleIconAndRecordLabel) {
  save(settings::default_app_settings());

  set_tray_recording_state(*app, true, database);
  EXPECT_TRUE(TRAY_RECORDING.load());
  EXPECT_EQ(tray().title, "Velmora — Recording…");
  EXPECT_EQ(tray().icon, tray_icon_image(true));
  EXPECT_FALSE(tray().icon_as_template);
  EXPECT_EQ(capture_labels()[0], "Stop Record (⌥ ⌘ R)");

  // Twice off: the same idle state each time.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    set_tray_recording_state(*app, false, database);
    EXPECT_FALSE(TRAY_RECORDING.load());
    EXPECT_EQ(tray().title, "Velmora");
    EXPECT_EQ(tray().icon, tray_icon_image(false));
    EXPECT_TRUE(tray().icon_as_template);
    EXPECT_EQ(capture_labels()[0], "Record (⌥ ⌘ R)");
  }
}

TEST_F(Tray, SettingsSaveDuringARecordingKeepsStopRecord) {
  save(settings::default_app_settings());
  set_tray_recording_state(*app, true, database);

  auto s = settings::default_app_settings();
  s.hotkey = "Control+Shift+Space";
  save(s);
  refresh_tray_menu_labels(database);
  EXPECT_EQ(capture_labels()[0], "Stop Record (⌃ ⇧ Space)");
}

TEST_F(Tray, WithoutTheTrayOnlyTheFlagChanges) {
  auto other = app_testing::new_headless_app(kTrayWindowIcon);
  ASSERT_NE(other, nullptr);
  const auto labels_before = capture_labels();
  save([] {
    auto s = settings::default_app_settings();
    s.hotkey = "F9";
    return s;
  }());

  set_tray_recording_state(*other, true, database);
  EXPECT_TRUE(TRAY_RECORDING.load());
  EXPECT_EQ(capture_labels(), labels_before);
  // The other application's tray was not touched either.
  EXPECT_FALSE(tray().title.has_value());
}

TEST_F(Tray, EmptySlotIsSkippedAndShellFailuresAreDropped) {
  save(settings::default_app_settings());
  TRAY_FROM_TEXT_ITEM.store(nullptr);
  app->faults().set(HeadlessOp::MenuItemSetText, "cannot relabel", "preset-record");
  app->faults().set(HeadlessOp::TraySetTitle, "cannot set title");

  set_tray_recording_state(*app, true, database);
  EXPECT_EQ(capture_labels(),
            (std::vector<std::string>{"Stop Record (⌥ ⌘ R)", "Record with Template", "Load File", "(empty)"}));
  EXPECT_FALSE(tray().title.has_value());
  // The icon still changed after the failed title.
  EXPECT_EQ(tray().icon, tray_icon_image(true));
}

TEST_F(Tray, TrayClicksReachTheTrayHandler) {
  ASSERT_TRUE(app->build_window({.label = "main", .page = "index.html"}));
  ASSERT_TRUE(app->click_tray_menu_item(kTrayId, "due"));
  auto events = app->emitted_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "panel-bottom-tab");
  EXPECT_EQ(events[0].payload, R"("reminders")");
}

// The application always carries a default window icon (the tray's fallback and the About panel's picture).
TEST(ApplicationConfig, CarriesTheIdleTrayImageAsItsWindowIcon) {
  const auto icon = application_config().default_window_icon;
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon, tray_icon_image(false));
}

}  // namespace
}  // namespace quillet::app
