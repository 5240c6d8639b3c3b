#include "state/launch_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace quillet::state {
namespace {

// Blocks until `stop` is requested, as a launch loop sleeps between its turns.
void sleep_until_stopped(const std::stop_token& stop) {
  std::mutex mutex;
  std::condition_variable_any woken;
  std::unique_lock lock(mutex);
  woken.wait(lock, stop, [] { return false; });
}

TEST(LaunchThreads, LoopsRunUntilStoppedAndAreJoined) {
  std::atomic<int> turns{0};
  std::atomic<int> ended{0};
  auto loop = [&](std::stop_token stop) {
    turns.fetch_add(1);
    turns.notify_all();
    sleep_until_stopped(stop);
    ended.fetch_add(1);
  };
  {
    LaunchThreads threads;
    EXPECT_TRUE(threads.start("first", loop));
    EXPECT_TRUE(threads.start("second", loop));
    for (int seen = turns.load(); seen < 2; seen = turns.load()) turns.wait(seen);  // both loops run
    EXPECT_EQ(ended, 0);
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
      sleep_until_stopped(stop);
      ended = true;
    });
  }
  EXPECT_TRUE(ended);
}

}  // namespace
}  // namespace quillet::state
