#include "runtime_diagnostics/process_watchdog.h"

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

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

TEST(ProcessWatchdog, KillsARunningChildAfterItsTimeout) {
  core::ChildProcess sleeper = start_sleeper();
  ::testing::internal::CaptureStderr();
  const auto begin = std::chrono::steady_clock::now();
  auto stop = start_process_watchdog(sleeper.kill_handle(), 1, "llm command");
  ASSERT_TRUE(stop.has_value());
  const auto status = sleeper.wait_for(10s);
  const auto took = std::chrono::steady_clock::now() - begin;
  const std::string written = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(status.has_value() && status->has_value()) << "the watchdog killed the child";
  EXPECT_EQ(**status, (core::ExitStatus{-1, SIGKILL}));
  EXPECT_GE(took, 1s);
  EXPECT_EQ(written, "[LLM] llm command timed out after 1s \u2014 killing subprocess " +
                         std::to_string(sleeper.pid()) + "\n");
}

TEST(ProcessWatchdog, AStoppedWatchdogDoesNothing) {
  core::ChildProcess stopped_child = start_sleeper();
  core::ChildProcess dropped_child = start_sleeper();
  ::testing::internal::CaptureStderr();
  {
    auto stopped = start_process_watchdog(stopped_child.kill_handle(), 1, "embed command");
    auto dropped = start_process_watchdog(dropped_child.kill_handle(), 1, "subprocess startup");
    ASSERT_TRUE(stopped.has_value() && dropped.has_value());
    stopped->stop();
    stopped->stop();  // again: harmless
  }
  std::this_thread::sleep_for(1500ms);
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
  ::testing::internal::CaptureStderr();
  auto reaped = start_process_watchdog(ended.kill_handle(), 1, "llm command");
  auto none = start_process_watchdog(core::ChildKillHandle(), 1, "embed command");
  ASSERT_TRUE(reaped.has_value() && none.has_value());
  std::this_thread::sleep_for(2500ms);
  const std::string written = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(written, HasSubstr("[LLM] llm command timed out after 1s \u2014 killing subprocess " +
                                 std::to_string(ended.pid()) + "\n"));
  EXPECT_THAT(written, HasSubstr("[LLM] embed command timed out after 1s \u2014 killing subprocess 0\n"));
  EXPECT_FALSE(ended.kill_handle().kill());
}

TEST(ProcessWatchdog, AnUnrepresentableTimeoutWaitsForTheStop) {
  core::ChildProcess sleeper = start_sleeper();
  auto stop = start_process_watchdog(sleeper.kill_handle(), UINT64_MAX, "llm command");
  ASSERT_TRUE(stop.has_value());
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(sleeper.try_wait().value(), std::nullopt);
  stop->stop();
}

}  // namespace
}  // namespace quillet::runtime_diagnostics
