#include "state/launch_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace quillet::state {
namespace {

using namespace std::chrono_literals;

TEST(LaunchThreads, LoopsRunUntilStoppedAndAreJoined) {
  std::atomic<int> turns{0};
  std::atomic<int> ended{0};
  auto loop = [&](std::stop_token stop) {
    while (!stop.stop_requested()) {
      turns.fetch_add(1);
      std::this_thread::sleep_for(1ms);
    }
    ended.fetch_add(1);
  };
  {
    LaunchThreads threads;
    EXPECT_TRUE(threads.start("first", loop));
    EXPECT_TRUE(threads.start("second", loop));
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (turns < 4 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    threads.stop();
    EXPECT_EQ(ended, 2);  // both loops saw the stop and ended before stop() returned
    EXPECT_EQ(threads.thread_names(), (std::vector<std::string>{"first", "second"}));
    // Nothing starts once the owner is stopping.
    EXPECT_FALSE(threads.start("late", loop));
    EXPECT_EQ(threads.thread_names().size(), 2u);
  }
  EXPECT_EQ(ended, 2);
}

TEST(LaunchThreads, DroppingTheOwnerStopsItsThreads) {
  std::atomic<bool> ended{false};
  {
    LaunchThreads threads;
    threads.start("loop", [&](std::stop_token stop) {
      while (!stop.stop_requested()) std::this_thread::sleep_for(1ms);
      ended = true;
    });
  }
  EXPECT_TRUE(ended);
}

}  // namespace
}  // namespace quillet::state
