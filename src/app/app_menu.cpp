#include "app/app_menu.h"

#include <optional>
#include <string>
#include <utility>

#include "platform/shell.h"

namespace quillet::app {

namespace {

using platform::MenuEntry;
using platform::StandardItem;
using platform::StandardItemKind;
using platform::Submenu;

StandardItem standard(StandardItemKind kind, std::optional<std::string> label = std::nullopt) {
  return StandardItem{kind, std::move(label), std::nullopt};
}

// Creates a plain item of the program's own.
core::Result<std::shared_ptr<platform::MenuItem>> item(platform::App& app, std::string id, std::string label,
                                                       bool enabled = true,
                                                       std::optional<std::string> accelerator = std::nullopt) {
  return app.new_menu_item(std::move(id), std::move(label), enabled, std::move(accelerator));
}

}  // namespace

core::Result<void> build_app_menu(platform::App& app) {
  // Every item is created into a local before it joins a list, in the menu's order; the first failure returns.
  const platform::AppConfig& config = app.config();
  const platform::AboutMetadata about{kDisplayName, config.version, config.default_window_icon};

  auto settings = QUILLET_TRY(item(app, "menu-settings", "Settings…", true, "CmdOrCtrl+,"));
  Submenu application{kDisplayName, true, {}};
  application.entries = {
      StandardItem{StandardItemKind::About, "About Velmora", about},
      platform::separator(),
      std::move(settings),
      platform::separator(),
      standard(StandardItemKind::Hide, "Hide Velmora"),
      standard(StandardItemKind::HideOthers),
      standard(StandardItemKind::ShowAll),
      platform::separator(),
      standard(StandardItemKind::Quit, "Quit Velmora"),
  };

  auto record = QUILLET_TRY(item(app, "menu-record", "Start / Stop Recording"));
  auto preset_record = QUILLET_TRY(item(app, "menu-preset-record", "Record with Template"));
  auto from_text = QUILLET_TRY(item(app, "menu-from-text", "New Note from Text…"));
  auto load_file = QUILLET_TRY(item(app, "menu-load-file", "Transcribe Audio or Video…"));
  Submenu capture{"Capture", true, {}};
  capture.entries = {std::move(record), std::move(preset_record), std::move(from_text), std::move(load_file)};

  // The save items wait, disabled, for the front end to report an open memo.
  auto save_markdown = QUILLET_TRY(item(app, "menu-save-markdown", "Save Memo as Markdown…", false, "CmdOrCtrl+S"));
  SAVE_MARKDOWN_MENU_ITEM.store(save_markdown);
  auto save_pdf = QUILLET_TRY(item(app, "menu-save-pdf", "Save Memo as PDF…", false, "CmdOrCtrl+Shift+S"));
  SAVE_PDF_MENU_ITEM.store(save_pdf);
  auto save_word = QUILLET_TRY(item(app, "menu-save-word", "Save Memo as Word…", false));
  SAVE_WORD_MENU_ITEM.store(save_word);
  auto import_markdown = QUILLET_TRY(item(app, "menu-import-markdown", "Import Markdown Notes…", true, "CmdOrCtrl+O"));
  auto export_backup = QUILLET_TRY(item(app, "menu-export-backup", "Export Backup…"));
  auto import_backup = QUILLET_TRY(item(app, "menu-import-backup", "Import Backup…"));
  Submenu file{"File", true, {}};
  file.entries = {
      std::move(save_markdown),
      std::move(save_pdf),
      std::move(save_word),
      std::move(import_markdown),
      platform::separator(),
      std::move(export_backup),
      std::move(import_backup),
      platform::separator(),
      standard(StandardItemKind::CloseWindow),
  };

  Submenu edit{"Edit", true, {}};
  edit.entries = {
      standard(StandardItemKind::Undo),  standard(StandardItemKind::Redo),  platform::separator(),
      standard(StandardItemKind::Cut),   standard(StandardItemKind::Copy),  standard(StandardItemKind::Paste),
      standard(StandardItemKind::SelectAll),
  };

  auto tab_memos = QUILLET_TRY(item(app, "menu-tab-memos", "Memos"));
  auto tab_reminders = QUILLET_TRY(item(app, "menu-tab-reminders", "Reminders"));
  auto tab_agents = QUILLET_TRY(item(app, "menu-tab-agents", "Agents"));
  auto tab_drafts = QUILLET_TRY(item(app, "menu-tab-drafts", "Drafts"));
  auto tab_notifications = QUILLET_TRY(item(app, "menu-tab-notifications", "Notifications"));
  auto resources = QUILLET_TRY(item(app, "menu-resources", "Resource Manager"));
  Submenu view{"View", true, {}};
  view.entries = {
      std::move(tab_memos),         std::move(tab_reminders), std::move(tab_agents), std::move(tab_drafts),
      std::move(tab_notifications), platform::separator(),    std::move(resources),
  };

  Submenu window{"Window", true, {}};
  window.entries = {
      standard(StandardItemKind::Minimize),
      standard(StandardItemKind::Maximize),
      standard(StandardItemKind::Fullscreen),
  };

  auto how_it_works = QUILLET_TRY(item(app, "menu-help", "How This App Works"));
  Submenu help{"Help", true, {}};
  help.entries = {std::move(how_it_works)};

  // The menu bar keeps the items alive; the local references go when this returns.
  platform::Menu menu;
  menu.entries = {std::move(application), std::move(capture), std::move(file), std::move(edit),
                  std::move(view),        std::move(window),  std::move(help)};
  return app.set_menu(std::move(menu));
}

}  // namespace quillet::app
