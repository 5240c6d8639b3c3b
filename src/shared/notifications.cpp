#include "shared/notifications.h"

#include <chrono>
#include <thread>

#include "platform/notifications.h"
#include "platform/shell.h"

namespace quillet::shared {

std::expected<void, std::string> init_notification_click_delivery(platform::App& app) {
  if (!app.is_main_thread()) return std::unexpected("Notification click delivery must be set up on the main thread");
  auto installed = app.notifications().set_click_handler([](const platform::DeliveredNotification&) {});
  if (!installed) return std::unexpected(installed.error().full_text());
  return {};
}

void run_due_alert_loop(std::shared_ptr<platform::App> app) {
  (void)app;
  for (;;) std::this_thread::sleep_for(std::chrono::minutes(1));
}

}  // namespace quillet::shared
