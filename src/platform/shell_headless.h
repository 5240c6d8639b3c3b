// The shell without a desktop: what runs when no desktop is present, and what tests drive.
//
// It keeps everything it is asked (plug-ins, windows with their options, menus, tray icons, events, the
// activation policy) for inspection, and it lets a test act as the user and the desktop: click a menu item or
// a tray menu item, load a window's page, minimise, hide or close a window, plug in a primary monitor, and
// make any request fail (faults()). Its event loop is a plain task queue run on the main thread.
//
// The driving methods call the program's callbacks on the calling thread, which stands for the main thread:
// call them from the test's main thread, not while run() is running on it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/event_loop.h"
#include "platform/headless_faults.h"
#include "platform/notifications_headless.h"
#include "platform/shell.h"

namespace quillet::platform {

class HeadlessApp final : public App {
 public:
  // The calling thread becomes the application's main thread. Fails only when the event loop cannot be made.
  static Result<std::shared_ptr<HeadlessApp>> create(AppConfig config);

  // --- App ---

  const AppConfig& config() const override { return config_; }
  void register_plugin(Plugin plugin) override;
  Result<int> run(SetupStep setup) override;
  bool is_main_thread() const override;
  Result<void> run_on_main_thread(Task task) override;
  void request_exit(int code) noexcept override;
  Result<std::shared_ptr<Window>> build_window(WindowOptions options) override;
  std::shared_ptr<Window> get_window(std::string_view label) override;
  Result<std::shared_ptr<MenuItem>> new_menu_item(std::string id, std::string text, bool enabled,
                                                  std::optional<std::string> accelerator) override;
  Result<void> set_menu(Menu menu) override;
  void on_menu_event(MenuListener listener) override;
  void on_window_destroyed(WindowDestroyedListener listener) override;
  Result<std::shared_ptr<Tray>> build_tray(TrayOptions options) override;
  std::shared_ptr<Tray> tray_by_id(std::string_view id) override;
  Result<std::optional<Monitor>> primary_monitor() override;
  Result<void> set_activation_policy(ActivationPolicy policy) override;
  Result<void> emit(std::string_view name, std::string_view payload_json) override;
  NotificationService& notifications() override { return notifications_; }

  // --- What was asked ---

  struct WindowRecord {
    WindowOptions options{};  // as built
    bool open = true;
    bool visible = true;
    bool minimized = false;
    bool focused = false;
    int page_loads = 0;  // loads delivered with load_page()
    std::optional<double> rounded_corner_radius{};  // set by the rounded transparent style
  };

  struct TrayRecord {
    TrayOptions options{};  // as built
    std::optional<std::string> title{};
    std::optional<Image> icon{};
    bool icon_as_template = false;
  };

  struct EmittedEvent {
    std::string name{};
    std::string payload{};
    std::vector<std::string> receivers{};  // labels of the windows open at the time, in the order they were built
  };

  // The plug-ins in the order they were registered.
  std::vector<Plugin> plugins() const;
  // The last window built with `label`, open or closed; none when there was none.
  std::optional<WindowRecord> window_record(std::string_view label) const;
  // Labels of the open windows in the order they were built.
  std::vector<std::string> open_windows() const;
  // Label of the window with the keyboard focus, none when no window has it.
  std::optional<std::string> focused_window() const;
  // The installed application menu.
  std::optional<Menu> app_menu() const;
  std::optional<TrayRecord> tray_record(std::string_view id) const;
  std::optional<ActivationPolicy> activation_policy() const;
  // Every event sent with a valid name, in order.
  std::vector<EmittedEvent> emitted_events() const;
  // The standard menu items carried out (click_standard_item), in order.
  std::vector<StandardItemKind> standard_actions() const;
  // The code of the first exit request; none while no exit was requested.
  std::optional<int> requested_exit_code() const { return loop_->exit_code(); }

  HeadlessNotifications& headless_notifications() { return notifications_; }
  HeadlessFaults& faults() { return *faults_; }

  // --- Acting as the user and the desktop ---

  // A click on the plain item `id` of the application menu: the menu event goes to every listener. Fails, and
  // nothing is delivered, when no menu is installed, the item is not in it, or it or a submenu holding it is
  // disabled.
  Result<void> click_menu_item(std::string_view id);
  // The same for an item of the menu of the tray icon `tray_id`.
  Result<void> click_tray_menu_item(std::string_view tray_id, std::string_view id);
  // A click on a standard item of the application menu, which the platform carries out: Quit requests the exit
  // with code 0; the others are only recorded. No menu event is sent. Fails when the menu holds no such item.
  Result<void> click_standard_item(StandardItemKind kind);

  // A page load of the open window `label`: its page-load handler runs with Started, then with Finished.
  Result<void> load_page(std::string_view label);
  // The user minimises, hides or closes the open window `label`. A window losing the focus leaves no window
  // focused.
  Result<void> minimize_window(std::string_view label);
  Result<void> hide_window(std::string_view label);
  // Closing destroys the window: the window-destroyed listeners run once it is closed.
  Result<void> close_window(std::string_view label);

  // The primary monitor that primary_monitor() reports; none at first.
  void set_primary_monitor(std::optional<Monitor> monitor);

 private:
  // Only create() builds the shell, so that it is always owned by a shared pointer.
  struct Key {
    explicit Key() = default;
  };

 public:
  HeadlessApp(Key, AppConfig config, std::unique_ptr<EventLoop> loop);

 private:
  class HeadlessWindow;
  class HeadlessTray;
  class HeadlessMenuItem;
  friend class HeadlessWindow;
  friend class HeadlessTray;

  struct WindowEntry {
    std::uint64_t serial = 0;
    std::shared_ptr<HeadlessWindow> handle;
    WindowRecord record;
  };
  struct TrayEntry {
    std::shared_ptr<HeadlessTray> handle;
    TrayRecord record;
  };

  enum class WindowRequest { Show, Unminimize, SetFocus, Minimize, Hide, Close, RoundedStyle };

  // Carries out `request` on the window `serial`; fails when it is closed. `corner_radius` goes with RoundedStyle.
  Result<void> window_request(std::uint64_t serial, WindowRequest request, double corner_radius = 0);
  Result<bool> window_flag(std::uint64_t serial, bool WindowRecord::*flag) const;
  Result<void> window_request_by_label(std::string_view label, WindowRequest request);
  WindowEntry* open_window_locked(std::string_view label);
  WindowEntry* window_locked(std::uint64_t serial);
  TrayEntry* tray_locked(std::string_view id);
  void deliver_menu_event(const MenuEvent& event);

  const AppConfig config_;
  const std::thread::id main_thread_;
  const std::unique_ptr<EventLoop> loop_;
  const std::shared_ptr<HeadlessFaults> faults_;
  HeadlessNotifications notifications_;

  mutable std::mutex mutex_;
  bool ran_ = false;
  std::vector<Plugin> plugins_;
  std::uint64_t next_serial_ = 1;
  std::vector<WindowEntry> windows_;  // every window built, closed ones included, in order
  std::optional<Menu> app_menu_;
  std::vector<MenuListener> menu_listeners_;
  std::vector<WindowDestroyedListener> window_destroyed_listeners_;
  std::vector<TrayEntry> trays_;
  std::optional<Monitor> primary_monitor_;
  std::optional<ActivationPolicy> activation_policy_;
  std::vector<EmittedEvent> events_;
  std::vector<StandardItemKind> standard_actions_;
};

}  // namespace quillet::platform
