// The "state-changed" event that tells the front end the state of a recording, processing or assistant
// session.
#pragma once

#include <optional>
#include <string_view>

namespace quillet::platform {
class App;
}

namespace quillet::assistant {

// Sends "state-changed" with {"sessionId", "sessionType", "state", "message" (null without one), "timestamp"
// (now, RFC 3339)}, members in this order. A failure to send is dropped.
void emit_state_changed(platform::App& app, std::string_view session_id, std::string_view session_type,
                        std::string_view state, std::optional<std::string_view> message);

}  // namespace quillet::assistant
