#include "runtime_diagnostics/process_watchdog.h"

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/process.h"

namespace quillet::runtime_diagnostics {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

core::ChildProcess start_sleeper() {
  core::ChildOptions options;
  options.argv = {"/bin/sleep", "30"};
  auto child = core::ChildProcess::spawn(options);
  EXPECT_TRUE(child.has_value()) << child.error().full_text();
  return std::move(*child);
}

TEST(ProcessWatchdog, PrepareRequestsGetTheShortTimeout) {
  struct Case {
    const char* line;
    std::uint64_t seconds;
  };
  const Case cases[] = {
      {"PREPARE_AGENT_CACHED 8192", 10},
      {"PREPARE_CORRECT 2048", 10},
      {"PREPARE_", 10},
      {"GENERATE 512", 900},
      {"PREPARE", 900},  // shorter than eight characters
      {"EMBED", 900},
      {"", 900},
      {"prepare_correct", 900},
      {" PREPARE_CORRECT", 900},
  };
  for (const Case& c : cases) EXPECT_EQ(llm_command_timeout_seconds(c.line), c.seconds) << '"' << c.line << '"';
}

// A timer whose time moves only when the test says: advance() fires, on the test's thread, every armed
// time-out that has passed and was not stopped.
class HandTimer final : public WatchdogTimer {
 public:
  core::Result<void> arm(std::uint64_t timeout_seconds, std::shared_ptr<WatchdogSignal> signal,
                         std::move_only_function<void()> fire) override {
    const bool never = timeout_seconds > UINT64_MAX - now_;
    armed_.push_back({never ? UINT64_MAX : now_ + timeout_seconds, never, std::move(signal), std::move(fire)});
    return {};
  }

  void advance(std::uint64_t seconds) {
    now_ += seconds;
    for (Armed& armed : armed_) {
      if (armed.fired || armed.never || armed.at > now_ || armed.signal->stopped()) continue;
      armed.fired = true;
      armed.fire();
    }
  }

 private:
  struct Armed {
    std::uint64_t at;
    bool never;
    std::shared_ptr<WatchdogSignal> signal;
    std::move_only_function<void()> fire;
    bool fired = false;
  };
  std::uint64_t now_ = 0;
  std::vector<Armed> armed_;
};

// Waits for `child`, which a watchdog is to kill, and checks that standard error (captured by the caller) holds
// exactly the watchdog's line: `said`, then the em dash and the child's process id.
void expect_killed_by_watchdog(core::ChildProcess& child, const std::string& said) {
  const auto status = child.wait_for(10s);
  const std::string written = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(status.has_value() && status->has_value()) << "the watchdog killed the child";
  EXPECT_EQ(**status, (core::ExitStatus{-1, SIGKILL}));
  EXPECT_EQ(written, said + " \u2014 killing subprocess " + std::to_string(child.pid()) + "\n");
}

TEST(ProcessWatchdog, KillsARunningChildOnceItsTimeoutHasPassed) {
  core::ChildProcess sleeper = start_sleeper();
  HandTimer timer;
  ::testing::internal::CaptureStderr();
  auto stop = start_process_watchdog(sleeper.kill_handle(), 2, "llm command", timer);
  ASSERT_TRUE(stop.has_value());
  timer.advance(1);
  EXPECT_EQ(sleeper.try_wait().value(), std::nullopt) << "not before the time-out";
  timer.advance(1);
  expect_killed_by_watchdog(sleeper, "[LLM] llm command timed out after 2s");
}

TEST(ProcessWatchdog, TheSteadyTimerFiresAZeroTimeoutAtOnce) {
  core::ChildProcess sleeper = start_sleeper();
  ::testing::internal::CaptureStderr();
  auto stop = start_process_watchdog(sleeper.kill_handle(), 0, "embed command");
  ASSERT_TRUE(stop.has_value());
  expect_killed_by_watchdog(sleeper, "[LLM] embed command timed out after 0s");
}

TEST(ProcessWatchdog, AStoppedWatchdogDoesNothing) {
  core::ChildProcess stopped_child = start_sleeper();
  core::ChildProcess dropped_child = start_sleeper();
  HandTimer timer;
  ::testing::internal::CaptureStderr();
  {
    auto stopped = start_process_watchdog(stopped_child.kill_handle(), 1, "embed command", timer);
    auto dropped = start_process_watchdog(dropped_child.kill_handle(), 1, "subprocess startup", timer);
    ASSERT_TRUE(stopped.has_value() && dropped.has_value());
    stopped->stop();
    stopped->stop();  // again: harmless
  }
  timer.advance(1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(stopped_child.try_wait().value(), std::nullopt) << "still running";
  EXPECT_EQ(dropped_child.try_wait().value(), std::nullopt) << "still running";
}

TEST(ProcessWatchdog, AReapedChildOrNoChildIsNeverSignalled) {
  core::ChildOptions options;
  options.argv = {"/bin/true"};
  core::ChildProcess ended = std::move(*core::ChildProcess::spawn(options));
  ASSERT_EQ(ended.wait().value(), (core::ExitStatus{0, 0}));
  // By the time the watchdog fires, the id may belong to another process; the kill handle cannot reach it.
  HandTimer timer;
  ::testing::internal::CaptureStderr();
  auto reaped = start_process_watchdog(ended.kill_handle(), 1, "llm command", timer);
  auto none = start_process_watchdog(core::ChildKillHandle(), 1, "embed command", timer);
  ASSERT_TRUE(reaped.has_value() && none.has_value());
  timer.advance(1);
  const std::string written = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(written, HasSubstr("[LLM] llm command timed out after 1s \u2014 killing subprocess " +
                                 std::to_string(ended.pid()) + "\n"));
  EXPECT_THAT(written, HasSubstr("[LLM] embed command timed out after 1s \u2014 killing subprocess 0\n"));
  EXPECT_FALSE(ended.kill_handle().kill());
}

TEST(ProcessWatchdog, AnUnrepresentableTimeoutHasNoDeadline) {
  const auto now = std::chrono::steady_clock::now();
  const auto room = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::time_point::max() - now);
  const auto last = static_cast<std::uint64_t>(room.count()) - 1;
  struct Case {
    std::uint64_t seconds;
    std::optional<std::chrono::steady_clock::time_point> deadline;
  };
  const Case cases[] = {
      {0, now},
      {900, now + 900s},
      {last, now + std::chrono::seconds(last)},
      {last + 1, std::nullopt},
      {UINT64_MAX, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(watchdog_deadline(now, c.seconds), c.deadline);
  }
}

TEST(ProcessWatchdog, AWaitWithoutDeadlineEndsWithTheStop) {
  auto signal = std::make_shared<WatchdogSignal>();
  std::thread waiter([signal] { EXPECT_TRUE(signal->wait_until(std::nullopt)); });
  signal->stop();
  waiter.join();
  EXPECT_TRUE(signal->stopped());
  EXPECT_FALSE(WatchdogSignal().wait_until(std::chrono::steady_clock::now())) << "a passed deadline, not stopped";
}

}  // namespace
}  // namespace quillet::runtime_diagnostics
