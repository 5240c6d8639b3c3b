// The process-wide application handle: code that runs without being handed the application (web-view events
// from storage, the automation server, the front-end bridges) clones it from here. The setup step stores it
// before the automation endpoint opens.
//
// Emitters follow one rule: without a stored handle an event is silently not sent (nothing is queued for
// later), and a failure the shell reports is dropped (emit_app_event). Callers that must know whether the
// front end received a request check the outcome themselves.
#pragma once

#include <memory>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace quillet::platform {
class App;
}

namespace quillet::view_bridge {

// Stores `app`, replacing (and releasing) the handle stored before. A clone taken earlier stays valid.
void set_global_app_handle(std::shared_ptr<platform::App> app);
// A clone of the stored handle; null before the setup step stored one.
std::shared_ptr<platform::App> global_app_handle();

// Sends the event `name` with `payload` (null when none) to every web view, best effort: nothing happens
// before a handle is stored, and a refusal of the shell is dropped.
void emit_app_event(std::string_view name);
void emit_app_event(std::string_view name, const nlohmann::json& payload);

}  // namespace quillet::view_bridge
