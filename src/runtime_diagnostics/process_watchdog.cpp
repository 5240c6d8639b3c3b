#include "runtime_diagnostics/process_watchdog.h"

#include <cstdio>
#include <system_error>
#include <thread>

#include <fmt/format.h>

namespace quillet::runtime_diagnostics {

std::uint64_t llm_command_timeout_seconds(std::string_view request_line) {
  return request_line.starts_with("PREPARE_") ? kPrepareCommandTimeoutSeconds : kLlmCommandTimeoutSeconds;
}

std::optional<std::chrono::steady_clock::time_point> watchdog_deadline(std::chrono::steady_clock::time_point now,
                                                                       std::uint64_t timeout_seconds) {
  const auto room = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::time_point::max() - now);
  if (timeout_seconds >= static_cast<std::uint64_t>(room.count())) return std::nullopt;
  return now + std::chrono::seconds(static_cast<std::int64_t>(timeout_seconds));
}

void WatchdogSignal::stop() {
  {
    std::lock_guard guard(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
}

bool WatchdogSignal::stopped() {
  std::lock_guard guard(mutex_);
  return stopped_;
}

bool WatchdogSignal::wait_until(std::optional<std::chrono::steady_clock::time_point> deadline) {
  std::unique_lock lock(mutex_);
  const auto is_stopped = [this] { return stopped_; };
  if (!deadline) {
    changed_.wait(lock, is_stopped);
    return true;
  }
  return changed_.wait_until(lock, *deadline, is_stopped);
}

namespace {

class SteadyTimer final : public WatchdogTimer {
 public:
  core::Result<void> arm(std::uint64_t timeout_seconds, std::shared_ptr<WatchdogSignal> signal,
                         std::move_only_function<void()> fire) override {
    const auto deadline = watchdog_deadline(std::chrono::steady_clock::now(), timeout_seconds);
    try {
      std::thread([deadline, signal = std::move(signal), fire = std::move(fire)]() mutable {
        if (!signal->wait_until(deadline)) fire();
      }).detach();
    } catch (const std::system_error& e) {
      return core::fail(core::Error::os(e.code().value(), "Cannot start the helper watchdog"));
    }
    return {};
  }
};

}  // namespace

WatchdogTimer& steady_watchdog_timer() {
  static SteadyTimer timer;
  return timer;
}

WatchdogStop& WatchdogStop::operator=(WatchdogStop&& other) noexcept {
  if (this != &other) {
    stop();
    signal_ = std::move(other.signal_);
  }
  return *this;
}

void WatchdogStop::stop() noexcept {
  if (!signal_) return;
  signal_->stop();
  signal_.reset();
}

core::Result<WatchdogStop> start_process_watchdog(core::ChildKillHandle target, std::uint64_t timeout_seconds,
                                                  std::string label, WatchdogTimer& timer) {
  auto signal = std::make_shared<WatchdogSignal>();
  QUILLET_TRY(timer.arm(timeout_seconds, signal,
                        [target = std::move(target), timeout_seconds, label = std::move(label)] {
                          fmt::print(stderr, "[LLM] {} timed out after {}s \u2014 killing subprocess {}\n", label,
                                     timeout_seconds, target.pid());
                          target.kill();
                        }));
  return WatchdogStop(std::move(signal));
}

}  // namespace quillet::runtime_diagnostics
