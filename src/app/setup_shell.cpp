#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <system_error>
#include <thread>

#include "app/app_menu.h"
#include "app/automation_endpoint.h"
#include "app/log_target.h"
#include "app/menu_events.h"
#include "app/page_load_log.h"
#include "app/setup_stages.h"
#include "app/tray.h"
#include "application_api/screen/screen_registration.h"
#include "automation_ipc/renderer_bridge.h"
#include "core/log.h"
#include "platform/shell.h"
#include "renderer_relay/headless_renderer.h"
#include "shared/notifications.h"
#include "ui/notch_overlay.h"
#include "view_bridge/app_handle.h"
#include "view_bridge/headless_front_end.h"
#include "view_bridge/view_registry.h"
#include "view_bridge/window_style.h"

namespace quillet::app::setup_detail {

namespace {


// A page load of the main window releases the view it held; once loaded, the headless front end reports itself
// there again.
void track_main_webview_page_load(platform::Window& webview, const platform::PageLoad& load) {
  if (load.phase == platform::PageLoadPhase::Started) {
    view_bridge::handle_page_load_started(webview.label());
  } else {
    view_bridge::announce_headless_front_end();
  }
  log_main_webview_page_load(webview, load);
}

platform::WindowOptions main_window_options() {
  return platform::WindowOptions{
      .label = "main",
      .page = "index.html",
      .title = kDisplayName,
      .inner_size = platform::LogicalSize{908, 688},
      .min_inner_size = platform::LogicalSize{320, 400},
      .traffic_light_position = platform::LogicalPosition{16.5, 20.5},
      .on_page_load = track_main_webview_page_load,
  };
}

platform::WindowOptions renderer_window_options() {
  return platform::WindowOptions{
      .label = "automation-renderer",
      .page = "index.html?automation-renderer=1",
      .title = "Document validation",
      .inner_size = platform::LogicalSize{1024, 768},
      .visible = false,
      .focused = false,
  };
}

void start_reminder_thread(std::shared_ptr<platform::App> app) {
  try {
    std::thread(shared::run_due_alert_loop, std::move(app)).detach();
  } catch (const std::system_error&) {
    std::fputs("failed to spawn thread\n", stderr);
    std::abort();
  }
}

}  // namespace

core::Result<void> run_shell_stage(SetupContext& ctx) {
  platform::App& app = ctx.app;

  // An ordinary application with its icon and menu bar.
  (void)app.set_activation_policy(platform::ActivationPolicy::Regular);

  // The main window, focused.
  auto main_window = app.build_window(main_window_options());
  if (!main_window) {
    QUILLET_LOG_ERROR(kLogTarget, "Failed to create the main window: {}", main_window.error().full_text())
        .field("error_type", "platform::App::build_window");
    return core::fail(std::move(main_window).error());
  }
  (void)(*main_window)->set_focus();

  // The tray with its menu, and the labels of its capture items.
  QUILLET_TRY(build_tray(app));
  refresh_tray_menu_labels(ctx.database);

  // The application menu and its listener.
  if (auto menu = build_app_menu(app); !menu) {
    QUILLET_LOG_WARN(kLogTarget, "Failed to install the application menu: {}", menu.error().full_text());
  }
  app.on_menu_event(handle_app_menu_event);

  // The reminder thread.
  start_reminder_thread(app.shared_from_this());

  // The recording overlay, hidden, drawn by the front end on a see-through background with rounded corners.
  if (auto overlay = ui::ensure_notch_overlay_window(app)) view_bridge::apply_rounded_window_style(app, *overlay);

  // The process-wide application handle.
  view_bridge::set_global_app_handle(app.shared_from_this());

  // A destroyed window releases the view it held. No web view runs here: the built-in front end answers as the
  // main window's view.
  app.on_window_destroyed([](platform::App&, std::string_view label) { view_bridge::handle_window_destroyed(label); });
  QUILLET_TRY(view_bridge::attach_headless_front_end());
  // The operations that ask the front end what a window shows.
  application_api::screen::register_screen_handlers();

  // The automation socket and its endpoint file, with what the storage reads ask of the running program.
  application_api::reads::install_read_services(application_read_services());
  QUILLET_TRY(publish_automation_endpoint(ctx.data_dir, application_api_functions()));

  // The renderer bridge and its hidden window.
  automation_ipc::set_renderer_bridge_handle(app.shared_from_this());
  automation_ipc::set_renderer_ready(false);
  QUILLET_TRY(app.build_window(renderer_window_options()));
  // No web view runs in the headless shell: the built-in stand-in answers the renderer's requests.
  renderer_relay::start_headless_renderer();
  return {};
}

}  // namespace quillet::app::setup_detail
