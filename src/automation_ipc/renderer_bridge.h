// The bridge to the hidden automation-renderer window: the application handle used to send it renderer
// requests, and whether its page has loaded (the front end reports that through the command
// automation_renderer_ready).
#pragma once

#include <memory>

namespace quillet::platform {
class App;
}

namespace quillet::automation_ipc {

// Stores the handle in place of the one stored before.
void set_renderer_bridge_handle(std::shared_ptr<platform::App> app);
std::shared_ptr<platform::App> renderer_bridge_handle();

void set_renderer_ready(bool ready);
bool renderer_ready();

}  // namespace quillet::automation_ipc
