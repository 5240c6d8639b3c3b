#include "automation_ipc/renderer_bridge.h"

#include <mutex>
#include <utility>

#include "platform/shell.h"

namespace quillet::automation_ipc {

namespace {

std::mutex g_handle_mutex;
std::shared_ptr<platform::App> g_handle;
std::mutex g_ready_mutex;
bool g_ready = false;

}  // namespace

void set_renderer_bridge_handle(std::shared_ptr<platform::App> app) {
  std::shared_ptr<platform::App> previous;
  {
    std::lock_guard guard(g_handle_mutex);
    previous = std::exchange(g_handle, std::move(app));
  }
}

std::shared_ptr<platform::App> renderer_bridge_handle() {
  std::lock_guard guard(g_handle_mutex);
  return g_handle;
}

void set_renderer_ready(bool ready) {
  std::lock_guard guard(g_ready_mutex);
  g_ready = ready;
}

bool renderer_ready() {
  std::lock_guard guard(g_ready_mutex);
  return g_ready;
}

}  // namespace quillet::automation_ipc
