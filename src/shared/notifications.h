// System notifications of the application: click delivery, and the reminder loop that raises due reminders and
// scheduled agent runs.
#pragma once

#include <expected>
#include <memory>
#include <string>

namespace quillet::platform {
class App;
}

namespace quillet::shared {

// Connects clicks on the application's system notifications to the application. Must run on the main thread;
// fails with a text off the main thread ("Notification click delivery must be set up on the main thread") or
// when the notification service refuses the handler. A click is delivered to the application and opens
// nothing: no notification carries a target to open.
std::expected<void, std::string> init_notification_click_delivery(platform::App& app);

// Body of the reminder thread, for the life of the process. It checks for nothing due: the loop only waits,
// a minute at a time.
[[noreturn]] void run_due_alert_loop(std::shared_ptr<platform::App> app);

}  // namespace quillet::shared
