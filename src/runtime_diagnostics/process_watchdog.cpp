#include "runtime_diagnostics/process_watchdog.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include <fmt/format.h>

namespace quillet::runtime_diagnostics {

struct WatchdogStop::State {
  std::mutex mutex;
  std::condition_variable stopped_changed;
  bool stopped = false;
};

std::uint64_t llm_command_timeout_seconds(std::string_view request_line) {
  return request_line.starts_with("PREPARE_") ? kPrepareCommandTimeoutSeconds : kLlmCommandTimeoutSeconds;
}

WatchdogStop& WatchdogStop::operator=(WatchdogStop&& other) noexcept {
  if (this != &other) {
    stop();
    state_ = std::move(other.state_);
  }
  return *this;
}

void WatchdogStop::stop() noexcept {
  if (!state_) return;
  {
    std::lock_guard guard(state_->mutex);
    state_->stopped = true;
  }
  state_->stopped_changed.notify_all();
  state_.reset();
}

namespace {

// The deadline `timeout_seconds` from now, or none when the clock cannot represent it.
std::optional<std::chrono::steady_clock::time_point> deadline_after(std::uint64_t timeout_seconds) {
  const auto now = std::chrono::steady_clock::now();
  const auto room = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::time_point::max() - now);
  if (timeout_seconds >= static_cast<std::uint64_t>(room.count())) return std::nullopt;
  return now + std::chrono::seconds(static_cast<std::int64_t>(timeout_seconds));
}

void watch(const std::shared_ptr<WatchdogStop::State>& state, const core::ChildKillHandle& target,
           std::uint64_t timeout_seconds, const std::string& label) {
  const auto deadline = deadline_after(timeout_seconds);
  {
    std::unique_lock lock(state->mutex);
    const auto stopped = [&] { return state->stopped; };
    if (deadline) {
      if (state->stopped_changed.wait_until(lock, *deadline, stopped)) return;
    } else {
      state->stopped_changed.wait(lock, stopped);
      return;
    }
  }
  fmt::print(stderr, "[LLM] {} timed out after {}s \u2014 killing subprocess {}\n", label, timeout_seconds,
             target.pid());
  target.kill();
}

}  // namespace

core::Result<WatchdogStop> start_process_watchdog(core::ChildKillHandle target, std::uint64_t timeout_seconds,
                                                  std::string label) {
  auto state = std::make_shared<WatchdogStop::State>();
  try {
    std::thread([state, target = std::move(target), timeout_seconds, label = std::move(label)] {
      watch(state, target, timeout_seconds, label);
    }).detach();
  } catch (const std::system_error& e) {
    return core::fail(core::Error::os(e.code().value(), "Cannot start the helper watchdog"));
  }
  return WatchdogStop(std::move(state));
}

}  // namespace quillet::runtime_diagnostics
