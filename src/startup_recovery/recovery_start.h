// The recovery start: when storage cannot be opened safely, the setup step opens only a recovery window whose
// front end shows the failure and offers a recovery export, and nothing else of the application starts.
#pragma once

#include <string>
#include <string_view>

#include "core/error.h"

namespace quillet::platform {
class App;
}

namespace quillet::startup_recovery {

// The failure text of a recovery start, registered with the shell's managed state (first value kept); the
// recovery export reads it.
struct StartupErrorState {
  std::string failure_text;
};

// "window.__QUILLET_STARTUP_ERROR__ = " followed by `failure_text` as a JSON string and ";".
std::string startup_error_script(std::string_view failure_text);

// Logs ERROR "Storage initialization failed" (target quillet::startup_recovery, field `error` = the failure
// text: the error and its causes joined by ": "), registers StartupErrorState, and creates the window "main"
// (page "index.html", title "Velmora — Recovery", the startup-error script as its top-frame initialization
// script, every other option the shell's default). Returns the window's creation error, else success.
core::Result<void> enter_storage_recovery(platform::App& app, const core::Error& storage_error);

}  // namespace quillet::startup_recovery
