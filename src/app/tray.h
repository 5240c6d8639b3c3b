// The tray icon: its menu of views and capture items, and how it shows a running recording (title, image, the
// label of the record item) and the user's global hotkeys in the labels of the capture items.
//
// The setup step builds the tray once (build_tray), then calls refresh_tray_menu_labels(). Afterwards the
// recording paths call set_tray_recording_state(), and every settings save and every change of a global hotkey
// calls refresh_tray_menu_labels(). Both may be called from any thread; the shell errors they meet are dropped.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/menu_item_slot.h"
#include "core/error.h"
#include "platform/shell.h"

namespace quillet::db {
class AppDatabase;
}

namespace quillet::app {

inline constexpr const char* kTrayId = "main";

// The four capture items of the tray menu ("record", "preset-record", "load-file", "from-text"), kept for the
// label updates. An empty slot is skipped by every update.
inline MenuItemSlot TRAY_RECORD_ITEM;
inline MenuItemSlot TRAY_PRESET_RECORD_ITEM;
inline MenuItemSlot TRAY_LOAD_FILE_ITEM;
inline MenuItemSlot TRAY_FROM_TEXT_ITEM;

// The recording state the tray shows last; only set_tray_recording_state() writes it. A label refresh
// triggered by anything else (a settings save during a recording) reads it, so the record item keeps
// "Stop Record".
inline std::atomic<bool> TRAY_RECORDING{false};

// A plain menu item as the tray menu makes them: enabled and without accelerator.
core::Result<std::shared_ptr<platform::MenuItem>> new_menu_item(platform::App& app, std::string id, std::string text);

// Builds the tray icon "main": tooltip "Velmora"; the idle image, or, when it cannot be decoded, a copy of the
// application's default window icon, marked as a template image; a menu that opens on a left click as well as
// on a right click, with fifteen entries (memos, due, agents, drafts, notifications, separator, record,
// preset-record, load-file, from-text, separator, settings, help, separator, quit); and the tray-menu handler
// handle_tray_menu_event(). Each capture item goes into its slot right after it is created, replacing the item
// held before. The first failure ends the build with the shell's error.
core::Result<std::shared_ptr<platform::Tray>> build_tray(platform::App& app);

// Shows or clears the recording state: stores `is_recording` in TRAY_RECORDING; then, when the tray "main"
// exists, sets its title ("Velmora — Recording…" or "Velmora"), refreshes the labels, and sets the image for
// the state (the idle image as a template image, the recording image not), or, when that image cannot be
// decoded, a copy of the default window icon (not a template), or leaves the icon as it is without one.
// The second form reads the settings of `database` instead of the process-wide database.
void set_tray_recording_state(platform::App& app, bool is_recording);
void set_tray_recording_state(platform::App& app, bool is_recording, db::AppDatabase& database);

// Loads the settings (the default settings when that fails) and rewrites the labels of the filled capture
// slots, in the order record, load-file, from-text, preset-record. The second form reads the settings of
// `database` instead of the process-wide database.
void refresh_tray_menu_labels();
void refresh_tray_menu_labels(db::AppDatabase& database);

// The recording image when `is_recording`, else the idle image, decoded to RGBA; none when decoding fails.
std::optional<platform::Image> tray_icon_image(bool is_recording);

// The label shown for one capture item: `label` alone when the hotkey is off or blank (after trimming Unicode
// white space), else `label`, " (", the trimmed hotkey with "Command", "Alt", "Control" and "Shift" (exact,
// case-sensitive, in this order) replaced by "⌘", "⌥", "⌃" and "⇧" and every "+" by a space, and ")".
// "Record", Alt+Command+R: "Record (⌥ ⌘ R)".
std::string tray_label_with_hotkey(std::string_view label, bool enabled, std::string_view hotkey);

}  // namespace quillet::app
