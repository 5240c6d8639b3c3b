// Sending bridge requests to the front end. A request event goes to every web view through the shell and then
// to the front ends that run inside the process (the headless stand-in, or a test's scripted view), which
// answer through the same answer functions as a web view does.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/error.h"
#include "view_bridge/mailbox.h"

namespace quillet::platform {
class App;
}

namespace quillet::view_bridge {

// A front end inside the process. It receives every bridge request event, with its payload as JSON text, on
// the sending thread; it may answer at once (the request's entry exists before the event goes out) or later.
class InProcessFrontEnd {
 public:
  virtual ~InProcessFrontEnd() = default;
  virtual void on_request_event(std::string_view name, std::string_view payload_json) = 0;
};

// Keeps `front_end` receiving request events until the returned hold is destroyed.
class FrontEndAttachment {
 public:
  explicit FrontEndAttachment(std::shared_ptr<InProcessFrontEnd> front_end);
  FrontEndAttachment(const FrontEndAttachment&) = delete;
  FrontEndAttachment& operator=(const FrontEndAttachment&) = delete;
  ~FrontEndAttachment();

 private:
  std::shared_ptr<InProcessFrontEnd> front_end_;
};

// Emits the request event `name` with the JSON text `payload_json` to every web view of `app` and to every
// in-process front end. Fails, and nobody receives it, when the shell refuses the event.
core::Result<void> emit_request_event(platform::App& app, std::string_view name, std::string_view payload_json);

// A fresh request id: a random version-4 UUID, lower-case, hyphenated.
core::Result<std::string> new_request_id();

// Wall-clock milliseconds since the Unix epoch (0 before it) at which a request with `deadline` expires: now
// plus the time left until the deadline (none when it has passed).
std::uint64_t expires_at_millis(Clock::time_point deadline);

}  // namespace quillet::view_bridge
