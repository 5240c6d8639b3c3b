#include "view_bridge/app_handle.h"

#include <mutex>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/json/write.h"
#include "platform/shell.h"

namespace quillet::view_bridge {

namespace {

std::mutex g_handle_mutex;
std::shared_ptr<platform::App> g_app;

}  // namespace

void set_global_app_handle(std::shared_ptr<platform::App> app) {
  std::shared_ptr<platform::App> previous;
  {
    std::lock_guard guard(g_handle_mutex);
    previous = std::exchange(g_app, std::move(app));
  }
}

std::shared_ptr<platform::App> global_app_handle() {
  std::lock_guard guard(g_handle_mutex);
  return g_app;
}

void emit_app_event(std::string_view name) {
  if (auto app = global_app_handle()) (void)app->emit(name, "null");
}

void emit_app_event(std::string_view name, const nlohmann::json& payload) {
  if (auto app = global_app_handle()) (void)app->emit(name, core::json::write_compact(payload));
}

}  // namespace quillet::view_bridge
