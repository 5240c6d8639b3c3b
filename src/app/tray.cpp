#include "app/tray.h"

#include <functional>
#include <utility>

#include <fmt/format.h>

#include "app/app_menu.h"
#include "app/image_decode.h"
#include "app/menu_events.h"
#include "app/tray_images.h"
#include "core/text.h"
#include "db/db.h"
#include "settings/app_settings.h"
#include "settings/settings_store.h"

namespace quillet::app {

namespace {

using LoadSettings = std::function<core::Result<settings::AppSettings>()>;

using core::replace_all;

void refresh_labels(const LoadSettings& load) {
  auto loaded = load();
  const settings::AppSettings s = loaded.has_value() ? std::move(*loaded) : settings::default_app_settings();
  const bool recording = TRAY_RECORDING.load();

  struct Row {
    MenuItemSlot& slot;
    std::string_view label;
    bool enabled;
    const std::string& hotkey;
  };
  const Row rows[] = {
      {TRAY_RECORD_ITEM, recording ? "Stop Record" : "Record", s.hotkey_enabled, s.hotkey},
      {TRAY_LOAD_FILE_ITEM, "Load File", s.load_file_hotkey_enabled, s.load_file_hotkey},
      {TRAY_FROM_TEXT_ITEM, "From Text", s.from_text_hotkey_enabled, s.from_text_hotkey},
      {TRAY_PRESET_RECORD_ITEM, "Record with Template", s.preset_transcription_hotkey_enabled,
       s.preset_transcription_hotkey},
  };
  for (const Row& row : rows) {
    if (auto item = row.slot.get()) (void)item->set_text(tray_label_with_hotkey(row.label, row.enabled, row.hotkey));
  }
}

void set_recording_state(platform::App& app, bool is_recording, const LoadSettings& load) {
  TRAY_RECORDING.store(is_recording);
  auto tray = app.tray_by_id(kTrayId);
  if (!tray) return;

  (void)tray->set_title(is_recording ? fmt::format("{} — Recording…", kDisplayName) : std::string(kDisplayName));
  refresh_labels(load);

  if (auto image = tray_icon_image(is_recording)) {
    (void)tray->set_icon(std::move(*image));
    (void)tray->set_icon_as_template(!is_recording);
  } else if (const auto& icon = app.config().default_window_icon) {
    (void)tray->set_icon(*icon);
    (void)tray->set_icon_as_template(false);
  }
}

LoadSettings process_settings() {
  return [] { return settings::load_app_settings(); };
}

LoadSettings settings_of(db::AppDatabase& database) {
  return [&database] { return settings::load_app_settings(database); };
}

}  // namespace

core::Result<std::shared_ptr<platform::MenuItem>> new_menu_item(platform::App& app, std::string id, std::string text) {
  return app.new_menu_item(std::move(id), std::move(text), true, std::nullopt);
}

core::Result<std::shared_ptr<platform::Tray>> build_tray(platform::App& app) {
  auto memos = QUILLET_TRY(new_menu_item(app, "memos", "Memos"));
  auto due = QUILLET_TRY(new_menu_item(app, "due", "Reminders"));
  auto agents = QUILLET_TRY(new_menu_item(app, "agents", "Agents"));
  auto drafts = QUILLET_TRY(new_menu_item(app, "drafts", "Drafts"));
  auto notifications = QUILLET_TRY(new_menu_item(app, "notifications", "Notifications"));
  auto record = QUILLET_TRY(new_menu_item(app, "record", "Record"));
  TRAY_RECORD_ITEM.store(record);
  auto preset_record = QUILLET_TRY(new_menu_item(app, "preset-record", "Record with Template"));
  TRAY_PRESET_RECORD_ITEM.store(preset_record);
  auto load_file = QUILLET_TRY(new_menu_item(app, "load-file", "Load File"));
  TRAY_LOAD_FILE_ITEM.store(load_file);
  auto from_text = QUILLET_TRY(new_menu_item(app, "from-text", "From Text"));
  TRAY_FROM_TEXT_ITEM.store(from_text);
  auto settings_item = QUILLET_TRY(new_menu_item(app, "settings", "Settings"));
  auto help = QUILLET_TRY(new_menu_item(app, "help", "Help"));
  auto quit = QUILLET_TRY(new_menu_item(app, "quit", "Quit"));

  platform::Menu menu;
  menu.entries = {
      std::move(memos),     std::move(due),           std::move(agents),    std::move(drafts),
      std::move(notifications),
      platform::separator(),
      std::move(record),    std::move(preset_record), std::move(load_file), std::move(from_text),
      platform::separator(),
      std::move(settings_item), std::move(help),
      platform::separator(),
      std::move(quit),
  };

  std::optional<platform::Image> icon = tray_icon_image(false);
  if (!icon) icon = app.config().default_window_icon;

  return app.build_tray(platform::TrayOptions{
      .id = kTrayId,
      .icon = std::move(icon),
      .icon_as_template = true,
      .tooltip = kDisplayName,
      .menu = std::move(menu),
      .menu_on_left_click = true,
      .on_menu_event = handle_tray_menu_event,
  });
}

void set_tray_recording_state(platform::App& app, bool is_recording) {
  set_recording_state(app, is_recording, process_settings());
}

void set_tray_recording_state(platform::App& app, bool is_recording, db::AppDatabase& database) {
  set_recording_state(app, is_recording, settings_of(database));
}

void refresh_tray_menu_labels() { refresh_labels(process_settings()); }

void refresh_tray_menu_labels(db::AppDatabase& database) { refresh_labels(settings_of(database)); }

std::optional<platform::Image> tray_icon_image(bool is_recording) {
  // The images are compiled in: each is decoded once, on first use.
  if (is_recording) {
    static const std::optional<platform::Image> recording = decode_png_rgba(recording_tray_png());
    return recording;
  }
  static const std::optional<platform::Image> idle = decode_png_rgba(idle_tray_png());
  return idle;
}

std::string tray_label_with_hotkey(std::string_view label, bool enabled, std::string_view hotkey) {
  const std::string_view trimmed = core::trim(hotkey);
  if (!enabled || trimmed.empty()) return std::string(label);
  std::string keys(trimmed);
  replace_all(keys, "Command", "⌘");
  replace_all(keys, "Alt", "⌥");
  replace_all(keys, "Control", "⌃");
  replace_all(keys, "Shift", "⇧");
  replace_all(keys, "+", " ");
  std::string shown(label);
  shown += " (";
  shown += keys;
  shown += ')';
  return shown;
}

}  // namespace quillet::app
