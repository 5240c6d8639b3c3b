#include "application_api/app_handle.h"

#include <mutex>
#include <utility>

#include "platform/shell.h"

namespace quillet::application_api {

namespace {

std::mutex g_mutex;
std::shared_ptr<platform::App> g_app;

}  // namespace

void set_global_app_handle(std::shared_ptr<platform::App> app) {
  std::shared_ptr<platform::App> previous;
  {
    std::lock_guard guard(g_mutex);
    previous = std::exchange(g_app, std::move(app));
  }
}

std::shared_ptr<platform::App> global_app_handle() {
  std::lock_guard guard(g_mutex);
  return g_app;
}

}  // namespace quillet::application_api
