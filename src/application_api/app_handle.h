// The process-wide application handle: code that runs without being handed the application (web-view events
// from storage, the automation server) clones it from here. The setup step stores it before the automation
// endpoint opens.
#pragma once

#include <memory>

namespace quillet::platform {
class App;
}

namespace quillet::application_api {

// Stores `app`, replacing (and releasing) the handle stored before.
void set_global_app_handle(std::shared_ptr<platform::App> app);
// A clone of the stored handle; null before the setup step stored one.
std::shared_ptr<platform::App> global_app_handle();

}  // namespace quillet::application_api
