// Events to the front end: every change the front end has to learn about leaves the back end as a named event
// with a JSON payload, sent to every open web view.
//
//   shared::emit_event_to_webviews(app, "memos-changed");                       // payload null
//   shared::emit_event_to_webviews(app, "panel-bottom-tab", Json("reminders"));  // payload "reminders"
#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"

namespace quillet::platform {
class App;
}

namespace quillet::shared {

// Sends the event `name` to the web view of every open window of `app`, hidden ones included, with `payload`
// written as compact JSON (the payload null when none is given). A name with a character other than a letter,
// a digit, "-", "/", ":" or "_" is refused and delivered to nobody. No open window is no error: the event then
// reaches no one, and it is not kept for a web view that opens later. Callers treat events as best-effort
// notices and, as a rule, drop the error. Safe from any thread.
core::Result<void> emit_event_to_webviews(platform::App& app, std::string_view name);
core::Result<void> emit_event_to_webviews(platform::App& app, std::string_view name, const nlohmann::json& payload);

}  // namespace quillet::shared
