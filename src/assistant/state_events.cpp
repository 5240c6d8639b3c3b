#include "assistant/state_events.h"

#include <string>

#include "core/json/codec_io.h"
#include "core/time.h"
#include "platform/shell.h"

namespace quillet::assistant {

namespace json = core::json;

namespace {

struct StateChanged {
  std::string session_id;
  std::string session_type;
  std::string state;
  std::optional<std::string> message;
  std::string timestamp;
};

const json::RecordSpec& describe(const StateChanged*) {
  using R = StateChanged;
  static const auto spec = json::record<R>("StateChanged", json::closed)
                               .field<&R::session_id>("sessionId")
                               .field<&R::session_type>("sessionType")
                               .field<&R::state>("state")
                               .field<&R::message>("message")
                               .field<&R::timestamp>("timestamp")
                               .build();
  return spec;
}

}  // namespace

void emit_state_changed(platform::App& app, std::string_view session_id, std::string_view session_type,
                        std::string_view state, std::optional<std::string_view> message) {
  StateChanged event{std::string(session_id), std::string(session_type), std::string(state),
                     message ? std::optional<std::string>(std::string(*message)) : std::nullopt,
                     core::format_rfc3339(core::utc_now())};
  (void)app.emit("state-changed", json::to_text(event));
}

}  // namespace quillet::assistant
