#include "app/menu_events.h"

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/shell.h"
#include "shared/events.h"

namespace quillet::app {

namespace {

enum class Raise {
  No,          // the event goes out without touching the main window
  First,       // bring the main window forward, then send the event even when there is no main window
  OnlyWithIt,  // bring the main window forward and send the event; nothing at all without a main window
};

struct Action {
  std::string_view id;
  Raise raise;
  std::string_view event;
  std::optional<std::string_view> tab;  // payload of "panel-bottom-tab": the tab's name as a JSON string
};

constexpr Action kAppMenuActions[] = {
    {"menu-record", Raise::No, "tray-toggle-record", std::nullopt},
    {"menu-preset-record", Raise::No, "tray-preset-record", std::nullopt},
    {"menu-from-text", Raise::First, "tray-from-text", std::nullopt},
    {"menu-load-file", Raise::First, "tray-load-file", std::nullopt},
    {"menu-settings", Raise::First, "open-settings", std::nullopt},
    {"menu-help", Raise::First, "open-help", std::nullopt},
    {"menu-resources", Raise::First, "open-resource-manager", std::nullopt},
    {"menu-save-markdown", Raise::First, "menu-save-markdown", std::nullopt},
    {"menu-save-pdf", Raise::First, "menu-save-pdf", std::nullopt},
    {"menu-save-word", Raise::First, "menu-save-word", std::nullopt},
    {"menu-import-markdown", Raise::First, "menu-import-markdown", std::nullopt},
    {"menu-export-backup", Raise::First, "menu-export-backup", std::nullopt},
    {"menu-import-backup", Raise::First, "menu-import-backup", std::nullopt},
    {"menu-tab-memos", Raise::First, "panel-bottom-tab", "memos"},
    {"menu-tab-reminders", Raise::First, "panel-bottom-tab", "reminders"},
    {"menu-tab-agents", Raise::First, "panel-bottom-tab", "ai-assistant"},
    {"menu-tab-drafts", Raise::First, "panel-bottom-tab", "unsaved"},
    {"menu-tab-notifications", Raise::First, "panel-bottom-tab", "notifications"},
};

// The tray's "quit" is not in this table: it sends no event.
constexpr Action kTrayMenuActions[] = {
    {"record", Raise::No, "tray-toggle-record", std::nullopt},
    {"preset-record", Raise::No, "tray-preset-record", std::nullopt},
    {"from-text", Raise::First, "tray-from-text", std::nullopt},
    {"load-file", Raise::First, "tray-load-file", std::nullopt},
    {"memos", Raise::OnlyWithIt, "panel-bottom-tab", "memos"},
    {"due", Raise::OnlyWithIt, "panel-bottom-tab", "reminders"},
    {"agents", Raise::OnlyWithIt, "panel-bottom-tab", "ai-assistant"},
    {"drafts", Raise::OnlyWithIt, "panel-bottom-tab", "unsaved"},
    {"notifications", Raise::OnlyWithIt, "panel-bottom-tab", "notifications"},
    {"settings", Raise::OnlyWithIt, "open-settings", std::nullopt},
    {"help", Raise::OnlyWithIt, "open-help", std::nullopt},
};

// Shows, un-minimises and focuses the window "main", in that order, each step whatever became of the one
// before. False when there is no main window.
bool bring_main_window_forward(platform::App& app) {
  auto window = app.get_window("main");
  if (!window) return false;
  (void)window->show();
  (void)window->unminimize();
  (void)window->set_focus();
  return true;
}

template <std::size_t N>
void carry_out(platform::App& app, const Action (&table)[N], std::string_view id) {
  for (const Action& action : table) {
    if (action.id != id) continue;
    if (action.raise != Raise::No) {
      const bool raised = bring_main_window_forward(app);
      if (!raised && action.raise == Raise::OnlyWithIt) return;
    }
    if (action.tab) {
      (void)shared::emit_event_to_webviews(app, action.event, nlohmann::json(std::string(*action.tab)));
    } else {
      (void)shared::emit_event_to_webviews(app, action.event);
    }
    return;
  }
}

}  // namespace

void handle_app_menu_event(platform::App& app, const platform::MenuEvent& event) {
  carry_out(app, kAppMenuActions, event.id);
}

void handle_tray_menu_event(platform::App& app, const platform::MenuEvent& event) {
  if (event.id == "quit") {
    app.request_exit(0);
    return;
  }
  carry_out(app, kTrayMenuActions, event.id);
}

}  // namespace quillet::app
