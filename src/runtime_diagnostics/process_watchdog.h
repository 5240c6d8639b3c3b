// The watchdog of an exchange with an LLM helper process. The exchange reads the helper's output with blocking
// reads; when it has not ended within its time-out, the watchdog kills the helper, which closes its output, so
// the blocked reader wakes up with the end of the output and fails in its own way.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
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

// The deadline `timeout_seconds` after `now` on the steady clock, or none when the clock cannot represent it.
std::optional<std::chrono::steady_clock::time_point> watchdog_deadline(std::chrono::steady_clock::time_point now,
                                                                       std::uint64_t timeout_seconds);

// The stop signal that a watchdog and its stop handle share. Callable from any thread.
class WatchdogSignal {
 public:
  void stop();
  bool stopped();
  // Waits until the signal is stopped or `deadline` has passed (without a limit when there is none); true when
  // it was stopped.
  bool wait_until(std::optional<std::chrono::steady_clock::time_point> deadline);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopped_ = false;
};

// What waits out a watchdog's time-out: the running program's timer waits on the steady clock; a test's timer
// moves its time by hand.
class WatchdogTimer {
 public:
  virtual ~WatchdogTimer() = default;
  // Runs `fire` once `timeout_seconds` have passed on this timer, unless `signal` was stopped by then; never
  // when that time cannot be represented. Fails only when the wait cannot be arranged.
  virtual core::Result<void> arm(std::uint64_t timeout_seconds, std::shared_ptr<WatchdogSignal> signal,
                                 std::move_only_function<void()> fire) = 0;
};

// The running program's timer: each armed time-out waits on a detached thread of its own.
WatchdogTimer& steady_watchdog_timer();

// Stops a watchdog: stop() or dropping the handle. Stopping more than once, or a handle that stops nothing
// (default-made or moved from), is harmless. A stop that races with the time-out may come too late.
class WatchdogStop {
 public:
  WatchdogStop() = default;
  explicit WatchdogStop(std::shared_ptr<WatchdogSignal> signal) : signal_(std::move(signal)) {}
  WatchdogStop(WatchdogStop&& other) noexcept = default;
  WatchdogStop& operator=(WatchdogStop&& other) noexcept;
  WatchdogStop(const WatchdogStop&) = delete;
  WatchdogStop& operator=(const WatchdogStop&) = delete;
  ~WatchdogStop() { stop(); }

  void stop() noexcept;

 private:
  std::shared_ptr<WatchdogSignal> signal_;
};

// Arms `timer` with `timeout_seconds` for the stop. When the time-out passes first the watchdog writes
//   [LLM] <label> timed out after <timeout_seconds>s — killing subprocess <process id>
// (an em dash, ending with a line feed) to standard error and kills the child through `target`; a child that
// its owner has reaped meanwhile is never signalled, and an empty handle (process id 0) kills nothing. The
// watchdog holds only the kill handle, never the child's owner, and tells nobody that it killed: the owner
// learns it from the closed pipe and the exit status. Fails only when the timer cannot be armed (with the
// steady timer: when its thread cannot be started).
core::Result<WatchdogStop> start_process_watchdog(core::ChildKillHandle target, std::uint64_t timeout_seconds,
                                                  std::string label,
                                                  WatchdogTimer& timer = steady_watchdog_timer());

}  // namespace quillet::runtime_diagnostics
