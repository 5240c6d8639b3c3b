#include "platform/shell_headless.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace quillet::platform {

// ---------------------------------------------------------------------------------------------------------------
// Handles

class HeadlessApp::HeadlessWindow final : public Window {
 public:
  HeadlessWindow(std::weak_ptr<HeadlessApp> app, std::uint64_t serial, std::string label)
      : app_(std::move(app)), serial_(serial), label_(std::move(label)) {}

  const std::string& label() const override { return label_; }
  Result<void> show() override { return request(WindowRequest::Show); }
  Result<void> unminimize() override { return request(WindowRequest::Unminimize); }
  Result<void> set_focus() override { return request(WindowRequest::SetFocus); }
  Result<bool> is_minimized() const override { return flag(&WindowRecord::minimized); }
  Result<bool> is_visible() const override { return flag(&WindowRecord::visible); }
  Result<bool> is_focused() const override { return flag(&WindowRecord::focused); }
  Result<void> set_rounded_transparent_style(double corner_radius) override {
    return request(WindowRequest::RoundedStyle, corner_radius);
  }

 private:
  Result<void> request(WindowRequest request, double corner_radius = 0) {
    auto app = app_.lock();
    if (!app) return core::fail("The application has ended");
    return app->window_request(serial_, request, corner_radius);
  }
  Result<bool> flag(bool WindowRecord::*flag) const {
    auto app = app_.lock();
    if (!app) return core::fail("The application has ended");
    return app->window_flag(serial_, flag);
  }

  std::weak_ptr<HeadlessApp> app_;
  std::uint64_t serial_;
  std::string label_;
};

class HeadlessApp::HeadlessTray final : public Tray {
 public:
  HeadlessTray(std::weak_ptr<HeadlessApp> app, std::string id) : app_(std::move(app)), id_(std::move(id)) {}

  const std::string& id() const override { return id_; }

  Result<void> set_title(std::optional<std::string> title) override {
    return update(HeadlessOp::TraySetTitle, [&](TrayRecord& record) { record.title = std::move(title); });
  }
  Result<void> set_icon(std::optional<Image> icon) override {
    return update(HeadlessOp::TraySetIcon, [&](TrayRecord& record) { record.icon = std::move(icon); });
  }
  Result<void> set_icon_as_template(bool is_template) override {
    return update(HeadlessOp::TraySetIcon, [&](TrayRecord& record) { record.icon_as_template = is_template; });
  }

 private:
  template <class F>
  Result<void> update(HeadlessOp op, F&& change) {
    auto app = app_.lock();
    if (!app) return core::fail("The application has ended");
    QUILLET_TRY(app->faults_->check(op, id_));
    std::lock_guard guard(app->mutex_);
    TrayEntry* tray = app->tray_locked(id_);
    if (tray == nullptr) return core::fail(fmt::format("No tray icon with the id \"{}\"", id_));
    change(tray->record);
    return {};
  }

  std::weak_ptr<HeadlessApp> app_;
  std::string id_;
};

class HeadlessApp::HeadlessMenuItem final : public MenuItem {
 public:
  HeadlessMenuItem(std::shared_ptr<HeadlessFaults> faults, std::string id, std::string text, bool enabled,
                   std::optional<std::string> accelerator)
      : faults_(std::move(faults)),
        id_(std::move(id)),
        text_(std::move(text)),
        enabled_(enabled),
        accelerator_(std::move(accelerator)) {}

  const std::string& id() const override { return id_; }
  std::string text() const override {
    std::lock_guard guard(mutex_);
    return text_;
  }
  bool is_enabled() const override {
    std::lock_guard guard(mutex_);
    return enabled_;
  }
  std::optional<std::string> accelerator() const override { return accelerator_; }

  Result<void> set_text(std::string text) override {
    QUILLET_TRY(faults_->check(HeadlessOp::MenuItemSetText, id_));
    std::lock_guard guard(mutex_);
    text_ = std::move(text);
    return {};
  }
  Result<void> set_enabled(bool enabled) override {
    QUILLET_TRY(faults_->check(HeadlessOp::MenuItemSetEnabled, id_));
    std::lock_guard guard(mutex_);
    enabled_ = enabled;
    return {};
  }

 private:
  std::shared_ptr<HeadlessFaults> faults_;
  const std::string id_;
  mutable std::mutex mutex_;
  std::string text_;
  bool enabled_;
  const std::optional<std::string> accelerator_;
};

// ---------------------------------------------------------------------------------------------------------------
// The application and its event loop

Result<std::shared_ptr<HeadlessApp>> HeadlessApp::create(AppConfig config) {
  auto loop = QUILLET_TRY(EventLoop::create());
  return std::make_shared<HeadlessApp>(Key{}, std::move(config), std::move(loop));
}

HeadlessApp::HeadlessApp(Key, AppConfig config, std::unique_ptr<EventLoop> loop)
    : config_(std::move(config)),
      main_thread_(std::this_thread::get_id()),
      loop_(std::move(loop)),
      faults_(std::make_shared<HeadlessFaults>()),
      notifications_(faults_) {}

void HeadlessApp::register_plugin(Plugin plugin) {
  std::lock_guard guard(mutex_);
  plugins_.push_back(plugin);
}

Result<int> HeadlessApp::run(SetupStep setup) {
  if (!is_main_thread()) return core::fail("The event loop must run on the main thread");
  {
    std::lock_guard guard(mutex_);
    if (ran_) return core::fail("The event loop already ran");
    ran_ = true;
  }
  if (setup) {
    if (auto done = setup(*this); !done) {
      loop_->close();
      return core::fail(std::move(done).error());
    }
  }
  return loop_->run();
}

bool HeadlessApp::is_main_thread() const { return std::this_thread::get_id() == main_thread_; }

Result<void> HeadlessApp::run_on_main_thread(Task task) {
  if (is_main_thread()) {
    task();
    return {};
  }
  return loop_->post(std::move(task));
}

void HeadlessApp::request_exit(int code) noexcept { loop_->request_exit(code); }

// ---------------------------------------------------------------------------------------------------------------
// Windows

HeadlessApp::WindowEntry* HeadlessApp::open_window_locked(std::string_view label) {
  for (auto& entry : windows_) {
    if (entry.record.open && entry.record.options.label == label) return &entry;
  }
  return nullptr;
}

HeadlessApp::WindowEntry* HeadlessApp::window_locked(std::uint64_t serial) {
  for (auto& entry : windows_) {
    if (entry.serial == serial) return &entry;
  }
  return nullptr;
}

Result<std::shared_ptr<Window>> HeadlessApp::build_window(WindowOptions options) {
  QUILLET_TRY(faults_->check(HeadlessOp::BuildWindow, options.label));
  std::lock_guard guard(mutex_);
  if (open_window_locked(options.label) != nullptr) {
    return core::fail(fmt::format("A window with the label \"{}\" already exists", options.label));
  }
  WindowEntry entry;
  entry.serial = next_serial_++;
  entry.handle = std::make_shared<HeadlessWindow>(std::static_pointer_cast<HeadlessApp>(shared_from_this()),
                                                  entry.serial, options.label);
  entry.record.visible = options.visible.value_or(true);
  const bool takes_focus = entry.record.visible && options.focused.value_or(true) && options.focusable.value_or(true);
  if (takes_focus) {
    for (auto& other : windows_) other.record.focused = false;
  }
  entry.record.focused = takes_focus;
  entry.record.options = std::move(options);
  windows_.push_back(std::move(entry));
  return std::shared_ptr<Window>(windows_.back().handle);
}

std::shared_ptr<Window> HeadlessApp::get_window(std::string_view label) {
  std::lock_guard guard(mutex_);
  WindowEntry* entry = open_window_locked(label);
  return entry != nullptr ? entry->handle : nullptr;
}

Result<void> HeadlessApp::window_request(std::uint64_t serial, WindowRequest request, double corner_radius) {
  std::string label;
  {
    std::lock_guard guard(mutex_);
    WindowEntry* entry = window_locked(serial);
    if (entry == nullptr) return core::fail("No such window");
    label = entry->record.options.label;
  }
  switch (request) {
    case WindowRequest::Show:
      QUILLET_TRY(faults_->check(HeadlessOp::WindowShow, label));
      break;
    case WindowRequest::Unminimize:
      QUILLET_TRY(faults_->check(HeadlessOp::WindowUnminimize, label));
      break;
    case WindowRequest::SetFocus:
      QUILLET_TRY(faults_->check(HeadlessOp::WindowSetFocus, label));
      break;
    case WindowRequest::RoundedStyle:
      QUILLET_TRY(faults_->check(HeadlessOp::WindowRoundedStyle, label));
      break;
    default:
      break;
  }
  std::lock_guard guard(mutex_);
  WindowEntry* entry = window_locked(serial);
  WindowRecord& record = entry->record;
  if (!record.open) return core::fail(fmt::format("The window \"{}\" is closed", label));
  switch (request) {
    case WindowRequest::Show:
      record.visible = true;
      break;
    case WindowRequest::Unminimize:
      record.minimized = false;
      break;
    case WindowRequest::SetFocus:
      for (auto& other : windows_) other.record.focused = false;
      record.focused = true;
      break;
    case WindowRequest::Minimize:
      record.minimized = true;
      record.focused = false;
      break;
    case WindowRequest::Hide:
      record.visible = false;
      record.focused = false;
      break;
    case WindowRequest::Close:
      record.open = false;
      record.focused = false;
      break;
    case WindowRequest::RoundedStyle:
      record.rounded_corner_radius = corner_radius;
      break;
  }
  return {};
}

Result<bool> HeadlessApp::window_flag(std::uint64_t serial, bool WindowRecord::*flag) const {
  std::lock_guard guard(mutex_);
  for (const auto& entry : windows_) {
    if (entry.serial != serial) continue;
    if (!entry.record.open) return core::fail(fmt::format("The window \"{}\" is closed", entry.record.options.label));
    return entry.record.*flag;
  }
  return core::fail("No such window");
}

Result<void> HeadlessApp::window_request_by_label(std::string_view label, WindowRequest request) {
  std::uint64_t serial = 0;
  {
    std::lock_guard guard(mutex_);
    WindowEntry* entry = open_window_locked(label);
    if (entry == nullptr) return core::fail(fmt::format("No open window with the label \"{}\"", label));
    serial = entry->serial;
  }
  return window_request(serial, request);
}

Result<void> HeadlessApp::minimize_window(std::string_view label) {
  return window_request_by_label(label, WindowRequest::Minimize);
}

Result<void> HeadlessApp::hide_window(std::string_view label) {
  return window_request_by_label(label, WindowRequest::Hide);
}

Result<void> HeadlessApp::close_window(std::string_view label) {
  QUILLET_TRY(window_request_by_label(label, WindowRequest::Close));
  std::vector<WindowDestroyedListener> listeners;
  {
    std::lock_guard guard(mutex_);
    listeners = window_destroyed_listeners_;
  }
  const std::string closed(label);  // the caller's text may be the window's own record
  for (const auto& listener : listeners) listener(*this, closed);
  return {};
}

Result<void> HeadlessApp::load_page(std::string_view label) {
  std::shared_ptr<Window> window;
  PageLoadHandler handler;
  std::string page;
  {
    std::lock_guard guard(mutex_);
    WindowEntry* entry = open_window_locked(label);
    if (entry == nullptr) return core::fail(fmt::format("No open window with the label \"{}\"", label));
    ++entry->record.page_loads;
    window = entry->handle;
    handler = entry->record.options.on_page_load;
    page = entry->record.options.page;
  }
  if (handler) {
    handler(*window, PageLoad{PageLoadPhase::Started, page});
    handler(*window, PageLoad{PageLoadPhase::Finished, page});
  }
  return {};
}

std::optional<HeadlessApp::WindowRecord> HeadlessApp::window_record(std::string_view label) const {
  std::lock_guard guard(mutex_);
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    if (it->record.options.label == label) return it->record;
  }
  return std::nullopt;
}

std::vector<std::string> HeadlessApp::open_windows() const {
  std::lock_guard guard(mutex_);
  std::vector<std::string> labels;
  for (const auto& entry : windows_) {
    if (entry.record.open) labels.push_back(entry.record.options.label);
  }
  return labels;
}

std::optional<std::string> HeadlessApp::focused_window() const {
  std::lock_guard guard(mutex_);
  for (const auto& entry : windows_) {
    if (entry.record.open && entry.record.focused) return entry.record.options.label;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------------------------------------------
// Menus and tray

Result<std::shared_ptr<MenuItem>> HeadlessApp::new_menu_item(std::string id, std::string text, bool enabled,
                                                             std::optional<std::string> accelerator) {
  QUILLET_TRY(faults_->check(HeadlessOp::NewMenuItem, id));
  return std::shared_ptr<MenuItem>(
      std::make_shared<HeadlessMenuItem>(faults_, std::move(id), std::move(text), enabled, std::move(accelerator)));
}

Result<void> HeadlessApp::set_menu(Menu menu) {
  QUILLET_TRY(faults_->check(HeadlessOp::SetMenu));
  std::lock_guard guard(mutex_);
  app_menu_ = std::move(menu);
  return {};
}

void HeadlessApp::on_menu_event(MenuListener listener) {
  std::lock_guard guard(mutex_);
  menu_listeners_.push_back(std::move(listener));
}

void HeadlessApp::on_window_destroyed(WindowDestroyedListener listener) {
  std::lock_guard guard(mutex_);
  window_destroyed_listeners_.push_back(std::move(listener));
}

HeadlessApp::TrayEntry* HeadlessApp::tray_locked(std::string_view id) {
  for (auto& tray : trays_) {
    if (tray.record.options.id == id) return &tray;
  }
  return nullptr;
}

Result<std::shared_ptr<Tray>> HeadlessApp::build_tray(TrayOptions options) {
  QUILLET_TRY(faults_->check(HeadlessOp::BuildTray, options.id));
  std::lock_guard guard(mutex_);
  if (tray_locked(options.id) != nullptr) {
    return core::fail(fmt::format("A tray icon with the id \"{}\" already exists", options.id));
  }
  TrayEntry entry;
  entry.handle = std::make_shared<HeadlessTray>(std::static_pointer_cast<HeadlessApp>(shared_from_this()), options.id);
  entry.record.title = options.title;
  entry.record.icon = options.icon;
  entry.record.icon_as_template = options.icon_as_template;
  entry.record.options = std::move(options);
  trays_.push_back(std::move(entry));
  return std::shared_ptr<Tray>(trays_.back().handle);
}

std::shared_ptr<Tray> HeadlessApp::tray_by_id(std::string_view id) {
  std::lock_guard guard(mutex_);
  TrayEntry* tray = tray_locked(id);
  return tray != nullptr ? tray->handle : nullptr;
}

namespace {

enum class Lookup { Found, Disabled, Missing };

// Looks for the plain item `id`; it counts as disabled when it or a submenu on the way is disabled.
Lookup find_clickable(const std::vector<MenuEntry>& entries, std::string_view id, bool enabled) {
  for (const auto& entry : entries) {
    if (const auto* item = std::get_if<std::shared_ptr<MenuItem>>(&entry.value)) {
      if (*item && (*item)->id() == id) return enabled && (*item)->is_enabled() ? Lookup::Found : Lookup::Disabled;
    } else if (const auto* submenu = std::get_if<Submenu>(&entry.value)) {
      if (auto found = find_clickable(submenu->entries, id, enabled && submenu->enabled); found != Lookup::Missing) {
        return found;
      }
    }
  }
  return Lookup::Missing;
}

bool holds_standard(const std::vector<MenuEntry>& entries, StandardItemKind kind) {
  for (const auto& entry : entries) {
    if (const auto* item = std::get_if<StandardItem>(&entry.value)) {
      if (item->kind == kind) return true;
    } else if (const auto* submenu = std::get_if<Submenu>(&entry.value)) {
      if (holds_standard(submenu->entries, kind)) return true;
    }
  }
  return false;
}

Result<void> check_clickable(const std::optional<Menu>& menu, std::string_view id, std::string_view where) {
  if (!menu) return core::fail(fmt::format("The {} has no menu", where));
  switch (find_clickable(menu->entries, id, true)) {
    case Lookup::Found:
      return {};
    case Lookup::Disabled:
      return core::fail(fmt::format("The menu item \"{}\" is disabled", id));
    case Lookup::Missing:
      break;
  }
  return core::fail(fmt::format("The {} has no menu item \"{}\"", where, id));
}

}  // namespace

void HeadlessApp::deliver_menu_event(const MenuEvent& event) {
  std::vector<MenuListener> listeners;
  {
    std::lock_guard guard(mutex_);
    listeners = menu_listeners_;
    for (const auto& tray : trays_) {
      if (tray.record.options.on_menu_event) listeners.push_back(tray.record.options.on_menu_event);
    }
  }
  for (const auto& listener : listeners) listener(*this, event);
}

Result<void> HeadlessApp::click_menu_item(std::string_view id) {
  {
    std::lock_guard guard(mutex_);
    QUILLET_TRY(check_clickable(app_menu_, id, "application"));
  }
  deliver_menu_event(MenuEvent{std::string(id)});
  return {};
}

Result<void> HeadlessApp::click_tray_menu_item(std::string_view tray_id, std::string_view id) {
  {
    std::lock_guard guard(mutex_);
    TrayEntry* tray = tray_locked(tray_id);
    if (tray == nullptr) return core::fail(fmt::format("No tray icon with the id \"{}\"", tray_id));
    QUILLET_TRY(check_clickable(tray->record.options.menu, id, fmt::format("tray icon \"{}\"", tray_id)));
  }
  deliver_menu_event(MenuEvent{std::string(id)});
  return {};
}

Result<void> HeadlessApp::click_standard_item(StandardItemKind kind) {
  {
    std::lock_guard guard(mutex_);
    if (!app_menu_ || !holds_standard(app_menu_->entries, kind)) {
      return core::fail("The application menu has no such standard item");
    }
    standard_actions_.push_back(kind);
  }
  if (kind == StandardItemKind::Quit) request_exit(0);
  return {};
}

// ---------------------------------------------------------------------------------------------------------------
// Desktop and events

Result<std::optional<Monitor>> HeadlessApp::primary_monitor() {
  QUILLET_TRY(faults_->check(HeadlessOp::PrimaryMonitor));
  std::lock_guard guard(mutex_);
  return primary_monitor_;
}

void HeadlessApp::set_primary_monitor(std::optional<Monitor> monitor) {
  std::lock_guard guard(mutex_);
  primary_monitor_ = std::move(monitor);
}

Result<void> HeadlessApp::set_activation_policy(ActivationPolicy policy) {
  QUILLET_TRY(faults_->check(HeadlessOp::SetActivationPolicy));
  std::lock_guard guard(mutex_);
  activation_policy_ = policy;
  return {};
}

Result<void> HeadlessApp::emit(std::string_view name, std::string_view payload_json) {
  if (!is_valid_event_name(name)) {
    return core::fail(core::Error(
        fmt::format("Invalid event name \"{}\": only letters, digits, \"-\", \"/\", \":\" and \"_\" are allowed", name),
        InvalidEventName{std::string(name)}));
  }
  QUILLET_TRY(faults_->check(HeadlessOp::Emit, name));
  std::lock_guard guard(mutex_);
  EmittedEvent event{std::string(name), std::string(payload_json), {}};
  for (const auto& entry : windows_) {
    if (entry.record.open) event.receivers.push_back(entry.record.options.label);
  }
  events_.push_back(std::move(event));
  return {};
}

// ---------------------------------------------------------------------------------------------------------------
// Records

std::vector<Plugin> HeadlessApp::plugins() const {
  std::lock_guard guard(mutex_);
  return plugins_;
}

std::optional<Menu> HeadlessApp::app_menu() const {
  std::lock_guard guard(mutex_);
  return app_menu_;
}

std::optional<HeadlessApp::TrayRecord> HeadlessApp::tray_record(std::string_view id) const {
  std::lock_guard guard(mutex_);
  for (const auto& tray : trays_) {
    if (tray.record.options.id == id) return tray.record;
  }
  return std::nullopt;
}

std::optional<ActivationPolicy> HeadlessApp::activation_policy() const {
  std::lock_guard guard(mutex_);
  return activation_policy_;
}

std::vector<HeadlessApp::EmittedEvent> HeadlessApp::emitted_events() const {
  std::lock_guard guard(mutex_);
  return events_;
}

std::vector<StandardItemKind> HeadlessApp::standard_actions() const {
  std::lock_guard guard(mutex_);
  return standard_actions_;
}

}  // namespace quillet::platform
