// The desktop shell: what the program needs of the windowing system, in place of the services a desktop
// framework gives on other systems.
//
// One `App` per process. It owns the main-thread event loop, the windows (each one web view showing a page of
// the front end), the application menu, the tray icons, the monitors, the registry of managed state, events to
// the web views and the notification service. Code reaches the shell only through this interface, so the same
// start-up code runs over a real desktop and over the headless shell (shell_headless.h) that records what it
// is asked and that tests drive.
//
//   auto app = QUILLET_TRY(platform::create_app(config));
//   app->register_plugin(platform::Plugin::Notification);
//   auto code = app->run([](platform::App& app) -> core::Result<void> { ... build windows ... });
//
// The option records give every field an initialiser, so that designated initialisers may leave any out:
//   WindowOptions{.label = "main", .page = "index.html", .title = "Velmora"}
//
// Thread use: every method may be called from any thread unless it says otherwise. Callbacks that the shell
// makes (setup step, menu listeners, page-load handlers, tasks) run on the main thread and are never called
// while the shell holds a lock of its own, so a callback may call back into the shell.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/error.h"

namespace quillet::platform {

using core::Result;

class App;
class NotificationService;

// ---------------------------------------------------------------------------------------------------------------
// Images, sizes and positions

// An image as 8-bit RGBA pixels, row by row from the top-left corner: `rgba` holds width × height × 4 bytes.
struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba{};

  friend bool operator==(const Image&, const Image&) = default;
};

// Sizes and positions of windows are in logical points (physical pixels divided by the monitor's scale).
struct LogicalSize {
  double width = 0;
  double height = 0;
  friend bool operator==(const LogicalSize&, const LogicalSize&) = default;
};

struct LogicalPosition {
  double x = 0;
  double y = 0;
  friend bool operator==(const LogicalPosition&, const LogicalPosition&) = default;
};

// ---------------------------------------------------------------------------------------------------------------
// Application configuration and plug-ins

// The configuration compiled into the program.
struct AppConfig {
  std::string product_name{};  // the display name
  std::string version{};
  std::string identifier{};  // the bundle identifier
  std::optional<Image> default_window_icon{};
};

// The shell's plug-ins, each a service that answers the front end's own requests for it.
enum class Plugin {
  GlobalShortcut,  // global keyboard shortcuts
  Updater,         // update checks and installation
  Shell,           // opening links and files with the system's default programs
  Dialog,          // open, save and message dialogs
  FileSystem,      // file access for the front end within its scope
  Notification,    // system notifications
};

// "global-shortcut", "updater", "shell", "dialog", "fs" or "notification".
std::string_view plugin_name(Plugin plugin);

// How the application presents itself in the desktop: an ordinary application with its icon in the dock or
// task bar and a menu bar, a background application that still may show windows, or one that shows nothing.
enum class ActivationPolicy { Regular, Accessory, Prohibited };

// ---------------------------------------------------------------------------------------------------------------
// Events to the web views

// True when `name` is usable as an event name: every character is a Unicode letter or digit (the properties
// Alphabetic and Numeric) or one of "-", "/", ":" and "_". Text that is not valid UTF-8 is refused. The empty
// name holds no refused character and is accepted.
bool is_valid_event_name(std::string_view name);

// Payload of the error of App::emit for a refused name.
struct InvalidEventName {
  std::string name{};
};

// ---------------------------------------------------------------------------------------------------------------
// Monitors

struct Monitor {
  std::string name{};
  std::uint32_t width = 0;  // in physical pixels
  std::uint32_t height = 0;
  std::int32_t x = 0;  // the top-left corner in the desktop, in physical pixels
  std::int32_t y = 0;
  double scale_factor = 1.0;  // physical pixels per logical point

  friend bool operator==(const Monitor&, const Monitor&) = default;
};

// ---------------------------------------------------------------------------------------------------------------
// Windows

enum class PageLoadPhase { Started, Finished };

// "Started" or "Finished".
std::string_view page_load_phase_name(PageLoadPhase phase);

struct PageLoad {
  PageLoadPhase phase = PageLoadPhase::Started;
  std::string page{};  // the page being loaded
};

class Window;

// Called on the main thread when a page load of the window's web view starts and again when it has finished.
using PageLoadHandler = std::function<void(Window& window, const PageLoad& load)>;

// Called on the main thread after a window has been destroyed, with its label.
using WindowDestroyedListener = std::function<void(App& app, std::string_view label)>;

// What to build a window with. An option left empty takes the shell's default, which is the ordinary decorated,
// resizable, visible window that takes the focus when it opens.
struct WindowOptions {
  std::string label{};  // unique among the open windows
  std::string page{};   // the front-end page, relative to the embedded assets, e.g. "index.html?notch-overlay=1"
  std::optional<std::string> title{};
  std::optional<LogicalSize> inner_size{};
  std::optional<LogicalSize> min_inner_size{};
  std::optional<LogicalPosition> position{};  // of the top-left corner
  std::optional<bool> decorations{};          // title bar and borders
  std::optional<bool> resizable{};
  std::optional<bool> shadow{};
  std::optional<bool> transparent{};
  std::optional<bool> always_on_top{};
  std::optional<bool> always_on_bottom{};
  std::optional<bool> visible{};             // shown when created
  std::optional<bool> focused{};             // takes the keyboard focus when created (only when also shown)
  std::optional<bool> focusable{};           // may take the keyboard focus at all
  std::optional<bool> webview_focused{};     // the web view takes the focus inside the window when created
  std::optional<bool> accept_first_mouse{};  // a click while another application is active reaches the page
  std::optional<LogicalPosition> traffic_light_position{};  // the window buttons, where the desktop has them
  // Scripts run in the top frame before the page's own scripts, on every page load, in this order.
  std::vector<std::string> initialization_scripts{};
  PageLoadHandler on_page_load{};
};

// A window with its web view. A handle stays valid after the window closed; its requests then fail.
class Window {
 public:
  virtual ~Window() = default;

  virtual const std::string& label() const = 0;

  // Shows the window (it stays minimised when it was).
  virtual Result<void> show() = 0;
  // Restores a minimised window.
  virtual Result<void> unminimize() = 0;
  // Gives the window the keyboard focus.
  virtual Result<void> set_focus() = 0;

  virtual Result<bool> is_minimized() const = 0;
  virtual Result<bool> is_visible() const = 0;
  // Whether the window has the keyboard focus.
  virtual Result<bool> is_focused() const = 0;

  // Makes the window's background see-through and clips its content to corners rounded with `corner_radius`
  // points. Main thread only. Applying it again changes nothing visible.
  virtual Result<void> set_rounded_transparent_style(double corner_radius) = 0;
};

// ---------------------------------------------------------------------------------------------------------------
// Menus

// A plain menu item: the program's own id, a label, an enabled flag and an optional accelerator in the shell's
// syntax ("CmdOrCtrl+Shift+S"). Menus and anyone holding the item share one object, so a change made through
// any holder shows in every menu that contains it.
class MenuItem {
 public:
  virtual ~MenuItem() = default;

  virtual const std::string& id() const = 0;
  virtual std::string text() const = 0;
  virtual bool is_enabled() const = 0;
  virtual std::optional<std::string> accelerator() const = 0;

  virtual Result<void> set_text(std::string text) = 0;
  virtual Result<void> set_enabled(bool enabled) = 0;
};

// The shell's standard items, which the platform labels and carries out by itself: no menu event reaches the
// program for them.
enum class StandardItemKind {
  About,
  Separator,
  Hide,
  HideOthers,
  ShowAll,
  Quit,  // asks the application to exit with code 0
  CloseWindow,
  Undo,
  Redo,
  Cut,
  Copy,
  Paste,
  SelectAll,
  Minimize,
  Maximize,
  Fullscreen,
};

// What the About item shows; an empty field is left out.
struct AboutMetadata {
  std::string name{};
  std::string version{};
  std::optional<Image> icon{};

  friend bool operator==(const AboutMetadata&, const AboutMetadata&) = default;
};

struct StandardItem {
  StandardItemKind kind = StandardItemKind::Separator;
  std::optional<std::string> label{};    // none: the platform's own label
  std::optional<AboutMetadata> about{};  // for the About item

  friend bool operator==(const StandardItem&, const StandardItem&) = default;
};

inline StandardItem separator() { return StandardItem{StandardItemKind::Separator, std::nullopt, std::nullopt}; }

struct MenuEntry;

struct Submenu {
  std::string title{};
  bool enabled = true;
  std::vector<MenuEntry> entries{};
};

// One entry of a menu: a plain item, a standard item or a submenu.
struct MenuEntry {
  std::variant<std::shared_ptr<MenuItem>, StandardItem, Submenu> value;

  // Implicit, so that a menu is written as a plain list: Menu{{item, separator(), Submenu{...}}}.
  MenuEntry(std::shared_ptr<MenuItem> item) : value(std::move(item)) {}
  MenuEntry(StandardItem item) : value(std::move(item)) {}
  MenuEntry(Submenu submenu) : value(std::move(submenu)) {}
};

// A menu: the application's menu bar (its entries are submenus) or the menu of a tray icon.
struct Menu {
  std::vector<MenuEntry> entries{};
};

// The plain item with `id` in `menu` or its submenus, depth first; null when there is none.
std::shared_ptr<MenuItem> find_menu_item(const Menu& menu, std::string_view id);

// A click on a plain item of any menu of the application.
struct MenuEvent {
  std::string id{};
};

// Every menu event goes to every listener: the application-wide ones and the tray icons' own, whichever menu
// the clicked item belongs to. A listener therefore ignores the ids that are not its own.
using MenuListener = std::function<void(App& app, const MenuEvent& event)>;

// ---------------------------------------------------------------------------------------------------------------
// Tray icons

struct TrayOptions {
  std::string id{};  // unique among the application's tray icons
  std::optional<Image> icon{};
  bool icon_as_template = false;  // a monochrome image that the desktop tints to match its panel
  std::optional<std::string> tooltip{};
  std::optional<std::string> title{};  // text shown beside the icon, where the desktop shows one
  std::optional<Menu> menu{};
  bool menu_on_left_click = true;  // the menu opens on a left click as well as on a right click
  MenuListener on_menu_event{};
};

class Tray {
 public:
  virtual ~Tray() = default;

  virtual const std::string& id() const = 0;
  // None removes the title.
  virtual Result<void> set_title(std::optional<std::string> title) = 0;
  // None removes the image.
  virtual Result<void> set_icon(std::optional<Image> icon) = 0;
  virtual Result<void> set_icon_as_template(bool is_template) = 0;
};

// ---------------------------------------------------------------------------------------------------------------
// Managed state

// One shared object per type, registered once and then found by any holder of the application. Safe to use
// from any thread.
class ManagedState {
 public:
  // Registers `value` unless an object of type T is already registered; true when `value` was taken.
  template <class T>
  bool manage(std::shared_ptr<T> value) {
    std::lock_guard guard(mutex_);
    return objects_.try_emplace(std::type_index(typeid(T)), std::move(value)).second;
  }

  // The registered object of type T, or null.
  template <class T>
  std::shared_ptr<T> try_get() const {
    std::lock_guard guard(mutex_);
    auto found = objects_.find(std::type_index(typeid(T)));
    if (found == objects_.end()) return nullptr;
    return std::static_pointer_cast<T>(found->second);
  }

  // The registered object of type T. Asking for a type that was never registered is a programming error: the
  // process ends with a message naming the type.
  template <class T>
  std::shared_ptr<T> get() const {
    if (auto object = try_get<T>()) return object;
    missing(typeid(T));
  }

 private:
  [[noreturn]] static void missing(const std::type_info& type);

  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> objects_;
};

// ---------------------------------------------------------------------------------------------------------------
// The application

// The setup step: run once on the main thread when the event loop is ready, before any other task.
using SetupStep = std::move_only_function<Result<void>(App& app)>;
using Task = std::move_only_function<void()>;

class App : public std::enable_shared_from_this<App> {
 public:
  App() = default;
  App(const App&) = delete;
  App& operator=(const App&) = delete;
  virtual ~App() = default;

  virtual const AppConfig& config() const = 0;

  // Registers a plug-in. Only before run(); the shell keeps the order of registration.
  virtual void register_plugin(Plugin plugin) = 0;

  // --- The event loop ---

  // Runs the event loop on the calling thread, which must be the main thread (the thread that created the
  // application): first `setup` (when given), then the tasks handed to the main thread, in the order they came,
  // until an exit is requested. Returns the exit code; an error when the setup step failed (the loop then does
  // not run), when the calling thread is not the main thread or when the loop already ran. Tasks still waiting
  // when the loop stops are dropped.
  virtual Result<int> run(SetupStep setup) = 0;

  // True on the main thread.
  virtual bool is_main_thread() const = 0;

  // Runs `task` on the main thread: at once when called there, otherwise it is queued for the event loop and
  // this returns without waiting. Fails only when the event loop has ended.
  virtual Result<void> run_on_main_thread(Task task) = 0;

  // Asks the event loop to stop with `code` once the task it is running returns. The first request decides the
  // code. Safe from any thread and from a signal handler (it only stores the code and wakes the loop).
  virtual void request_exit(int code) noexcept = 0;

  // --- Windows ---

  // Builds a window and loads its page. Fails when a window with the same label is open.
  virtual Result<std::shared_ptr<Window>> build_window(WindowOptions options) = 0;
  // The open window with `label`, or null.
  virtual std::shared_ptr<Window> get_window(std::string_view label) = 0;

  // --- Menus and tray ---

  virtual Result<std::shared_ptr<MenuItem>> new_menu_item(std::string id, std::string text, bool enabled,
                                                          std::optional<std::string> accelerator) = 0;
  // Installs `menu` as the application's menu bar, in place of the one installed before.
  virtual Result<void> set_menu(Menu menu) = 0;
  // Adds an application-wide menu listener; listeners are called in the order they were added.
  virtual void on_menu_event(MenuListener listener) = 0;

  // Adds a listener called on the main thread, with the window's label, each time a window has been destroyed;
  // listeners are called in the order they were added.
  virtual void on_window_destroyed(WindowDestroyedListener listener) = 0;

  virtual Result<std::shared_ptr<Tray>> build_tray(TrayOptions options) = 0;
  // The tray icon with `id`, or null.
  virtual std::shared_ptr<Tray> tray_by_id(std::string_view id) = 0;

  // --- Desktop ---

  // The primary monitor; none when the desktop has none.
  virtual Result<std::optional<Monitor>> primary_monitor() = 0;
  virtual Result<void> set_activation_policy(ActivationPolicy policy) = 0;

  // --- Events ---

  // Sends the event `name` with `payload_json` (one JSON text, sent as it is) to the web view of every open
  // window, hidden ones included. A name refused by is_valid_event_name() fails with the payload
  // InvalidEventName and is delivered to nobody. No open window is no error.
  virtual Result<void> emit(std::string_view name, std::string_view payload_json) = 0;

  // --- Services ---

  virtual NotificationService& notifications() = 0;

  // --- Managed state ---

  template <class T>
  bool manage(std::shared_ptr<T> value) {
    return state_.manage<T>(std::move(value));
  }
  template <class T>
  std::shared_ptr<T> try_state() const {
    return state_.try_get<T>();
  }
  template <class T>
  std::shared_ptr<T> state() const {
    return state_.get<T>();
  }

 private:
  ManagedState state_;
};

// The shell for this machine, whose calling thread becomes the main thread. Only the headless shell exists so
// far, so this is always the headless one. Fails when the shell cannot be set up.
Result<std::shared_ptr<App>> create_app(AppConfig config);

}  // namespace quillet::platform
