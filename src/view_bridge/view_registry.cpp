#include "view_bridge/view_registry.h"

#include <condition_variable>
#include <mutex>
#include <utility>

#include <nlohmann/json.hpp>

#include "view_bridge/detach.h"

namespace quillet::view_bridge {

namespace {

struct AttachedViews {
  std::mutex mutex;
  std::condition_variable changed;
  ViewBindings bindings;
};

AttachedViews& attached_views() {
  static AttachedViews registry;
  return registry;
}

// Applies `change` to the map under its lock, wakes every waiter, then detaches the view the change released.
template <class Change>
void change_bindings(Change&& change) {
  AttachedViews& registry = attached_views();
  std::optional<std::string> released;
  {
    std::lock_guard guard(registry.mutex);
    released = change(registry.bindings);
  }
  registry.changed.notify_all();
  if (released) detach_automation_view(*released);
}

ConnectedWindows connected_windows(const ViewBindings& bindings) {
  ConnectedWindows windows;
  for (const auto& [label, view_id] : bindings) {
    if (view_id) windows.emplace(label, *view_id);
  }
  return windows;
}

}  // namespace

bool all_views_connected(const ViewBindings& bindings) {
  if (bindings.empty()) return false;
  for (const auto& entry : bindings) {
    if (!entry.second) return false;
  }
  return true;
}

ViewIdSet connected_view_ids(const ViewBindings& bindings) {
  ViewIdSet ids;
  for (const auto& entry : bindings) {
    if (entry.second) ids.insert(*entry.second);
  }
  return ids;
}

ViewIdSet collect_attached_views() {
  AttachedViews& registry = attached_views();
  std::lock_guard guard(registry.mutex);
  return connected_view_ids(registry.bindings);
}

std::optional<std::string> attached_view_id(std::string_view label) {
  AttachedViews& registry = attached_views();
  std::lock_guard guard(registry.mutex);
  auto it = registry.bindings.find(label);
  if (it == registry.bindings.end()) return std::nullopt;
  return it->second;
}

ViewBindings attached_view_bindings() {
  AttachedViews& registry = attached_views();
  std::lock_guard guard(registry.mutex);
  return registry.bindings;
}

ConnectedWindows windows_of_view(std::string_view view_id) {
  ConnectedWindows windows;
  for (auto& [label, bound] : attached_view_bindings()) {
    if (bound == view_id) windows.emplace(label, std::move(*bound));
  }
  return windows;
}

core::Result<ConnectedWindows> wait_for_connected_windows(core::ErrorCode code, Clock::time_point deadline) {
  AttachedViews& registry = attached_views();
  std::unique_lock lock(registry.mutex);
  // wait_until re-checks after every wake and waits only for the time left until the one deadline.
  if (!registry.changed.wait_until(lock, deadline, [&] { return all_views_connected(registry.bindings); })) {
    return std::unexpected(core::into_error(core::ApiError::make(
        code, "The application view did not finish connecting before the request deadline", true,
        nlohmann::json{{"completion", "not_started"}, {"phase", "waiting"}, {"reason", "renderer_connecting"}})));
  }
  return connected_windows(registry.bindings);
}

core::Result<ViewIdSet> wait_for_connected_views(core::ErrorCode code, Clock::time_point deadline) {
  auto windows = wait_for_connected_windows(code, deadline);
  if (!windows) return std::unexpected(std::move(windows).error());
  ViewIdSet ids;
  for (const auto& entry : *windows) ids.insert(entry.second);
  return ids;
}

void report_view_heartbeat(std::string_view label, std::string_view view_id) {
  change_bindings([&](ViewBindings& bindings) -> std::optional<std::string> {
    auto it = bindings.find(label);
    if (it == bindings.end()) it = bindings.emplace(std::string(label), std::nullopt).first;
    if (it->second == view_id) return std::nullopt;
    return std::exchange(it->second, std::string(view_id));
  });
}

void report_view_detached(std::string_view label, std::string_view view_id) {
  change_bindings([&](ViewBindings& bindings) -> std::optional<std::string> {
    auto it = bindings.find(label);
    if (it == bindings.end() || it->second != view_id) return std::nullopt;
    return std::exchange(it->second, std::nullopt);
  });
}

void handle_window_destroyed(std::string_view label) {
  change_bindings([&](ViewBindings& bindings) -> std::optional<std::string> {
    auto it = bindings.find(label);
    if (it == bindings.end()) return std::nullopt;
    std::optional<std::string> released = std::move(it->second);
    bindings.erase(it);
    return released;
  });
}

void handle_page_load_started(std::string_view label) {
  change_bindings([&](ViewBindings& bindings) -> std::optional<std::string> {
    auto it = bindings.find(label);
    if (it == bindings.end()) {
      if (label == kMainWindowLabel) bindings.emplace(std::string(label), std::nullopt);
      return std::nullopt;
    }
    return std::exchange(it->second, std::nullopt);
  });
}

}  // namespace quillet::view_bridge
