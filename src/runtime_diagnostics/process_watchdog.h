// The watchdog of an exchange with an LLM helper process. The exchange reads the helper's output with blocking
// reads; when it has not ended within its time-out, the watchdog kills the helper, which closes its output, so
// the blocked reader wakes up with the end of the output and fails in its own way.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/process.h"

namespace quillet::runtime_diagnostics {

// The guarded exchanges: the wait for a helper's ready line, one LLM request (PREPARE_ requests get a short
// time-out) and one embedding request.
inline constexpr std::string_view kSubprocessStartupLabel = "subprocess startup";
inline constexpr std::uint64_t kSubprocessStartupTimeoutSeconds = 300;
inline constexpr std::string_view kLlmCommandLabel = "llm command";
inline constexpr std::uint64_t kLlmCommandTimeoutSeconds = 900;
inline constexpr std::uint64_t kPrepareCommandTimeoutSeconds = 10;
inline constexpr std::string_view kEmbedCommandLabel = "embed command";
inline constexpr std::uint64_t kEmbedCommandTimeoutSeconds = 300;

// The time-out of an LLM request: 10 seconds when its request line begins with "PREPARE_", 900 otherwise.
std::uint64_t llm_command_timeout_seconds(std::string_view request_line);

// Stops a watchdog: stop() or dropping the handle. Stopping more than once, or a handle that stops nothing
// (default-made or moved from), is harmless. A stop that races with the time-out may come too late.
class WatchdogStop {
 public:
  WatchdogStop() = default;
  WatchdogStop(WatchdogStop&& other) noexcept = default;
  WatchdogStop& operator=(WatchdogStop&& other) noexcept;
  WatchdogStop(const WatchdogStop&) = delete;
  WatchdogStop& operator=(const WatchdogStop&) = delete;
  ~WatchdogStop() { stop(); }

  void stop() noexcept;

  struct State;

 private:
  friend core::Result<WatchdogStop> start_process_watchdog(core::ChildKillHandle, std::uint64_t, std::string);
  explicit WatchdogStop(std::shared_ptr<State> state) : state_(std::move(state)) {}

  std::shared_ptr<State> state_;
};

// Starts a detached thread that waits `timeout_seconds` on the monotonic clock (without a deadline when that
// cannot be represented) for the stop. When the time-out passes first it writes
//   [LLM] <label> timed out after <timeout_seconds>s — killing subprocess <process id>
// (an em dash, ending with a line feed) to standard error and kills the child through `target`; a child that
// its owner has reaped meanwhile is never signalled, and an empty handle (process id 0) kills nothing. The
// watchdog holds only the kill handle, never the child's owner, and tells nobody that it killed: the owner
// learns it from the closed pipe and the exit status. Fails only when the thread cannot be started.
core::Result<WatchdogStop> start_process_watchdog(core::ChildKillHandle target, std::uint64_t timeout_seconds,
                                                  std::string label);

}  // namespace quillet::runtime_diagnostics
