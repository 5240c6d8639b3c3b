// The application menu bar: seven submenus of plain items, whose clicks reach the program as menu events
// (menu_events.h), and of the shell's standard items, which the platform labels and carries out by itself.
//
// The three save items start disabled; they are also kept in process-wide slots so that the front end can
// switch them on while a memo is open. The slots share the item objects with the menu bar, so enabling an item
// through its slot changes the item in the menu.
#pragma once

#include "app/menu_item_slot.h"
#include "core/error.h"

namespace quillet::platform {
class App;
}

namespace quillet::app {

// The display name, used in the menu and the tray.
inline constexpr const char* kDisplayName = "Velmora";

// "Save Memo as Markdown…", "Save Memo as PDF…" and "Save Memo as Word…".
inline MenuItemSlot SAVE_MARKDOWN_MENU_ITEM;
inline MenuItemSlot SAVE_PDF_MENU_ITEM;
inline MenuItemSlot SAVE_WORD_MENU_ITEM;

// Builds the whole menu bar and installs it as the application's menu, in place of any installed before. The
// first item or menu that cannot be created, or a failed installation, ends the build with the shell's error;
// no menu is then installed, and the save-item slots filled before the failure keep their items. Called once
// by the setup step.
core::Result<void> build_app_menu(platform::App& app);

}  // namespace quillet::app
