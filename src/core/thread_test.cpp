#include "core/thread.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <barrier>
#include <cerrno>
#include <latch>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quillet::core {
namespace {

struct SeenByThread {
  std::string os_name;
  std::string full_name;
};

SeenByThread run_named(const std::string& name) {
  SeenByThread seen;
  auto thread = spawn_named_thread(name, [&] {
    char buffer[64] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    seen.os_name = buffer;
    seen.full_name = current_thread_name();
  });
  EXPECT_TRUE(thread.has_value()) << thread.error().full_text();
  return seen;  // `thread` joins when dropped, before `seen` is returned
}

TEST(NamedThread, OsNameIsCutOnCharacterBoundary) {
  struct Case {
    std::string name;
    std::string os_name;
  };
  const Case cases[] = {
      {"slot-reaper", "slot-reaper"},
      {"", ""},
      {"exactly-15-byte", "exactly-15-byte"},
      {"queue-task-1234567", "queue-task-1234"},
      // "\xC3\xA9" (é) in bytes 14-15: the 15-byte cut would split it, so it goes whole.
      {"incr-policy-ab\xC3\xA9", "incr-policy-ab"},
      {"incr-policy-a\xC3\xA9z", "incr-policy-a\xC3\xA9"},
      // A four-byte sequence in bytes 13-16.
      {"recording-ab\xF0\x9F\x8E\x99x", "recording-ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SeenByThread seen = run_named(c.name);
    EXPECT_EQ(seen.os_name, c.os_name);
    EXPECT_EQ(seen.full_name, c.name);
  }
  EXPECT_EQ(current_thread_name(), "");
}

TEST(NamedThread, StackSizeIsApplied) {
  constexpr std::size_t kEightMiB = 8 * 1024 * 1024;
  std::size_t stack = 0;
  {
    auto thread = spawn_named_thread("shell", [&] {
      pthread_attr_t attr;
      pthread_getattr_np(pthread_self(), &attr);
      pthread_attr_getstacksize(&attr, &stack);
      pthread_attr_destroy(&attr);
    }, kEightMiB);
    ASSERT_TRUE(thread.has_value());
  }
  EXPECT_GE(stack, kEightMiB);

  auto too_small = spawn_named_thread("tiny", [] {}, 1);
  ASSERT_FALSE(too_small.has_value());
  EXPECT_EQ(too_small.error().find<OsError>()->code, EINVAL);
}

TEST(NamedThread, DroppingOrReplacingJoins) {
  std::atomic<int> finished = 0;
  // Each worker waits to be let go, which the test does just before it drops the worker's owner: only a join
  // makes the owner's end wait for the worker's.
  std::atomic<bool> go = false;
  auto gated = [&] {
    go.wait(false);
    ++finished;
  };
  const auto let_go = [&] {
    go = true;
    go.notify_all();
  };
  {
    auto thread = spawn_named_thread("worker", gated);
    ASSERT_TRUE(thread.has_value());
    let_go();
  }
  EXPECT_EQ(finished, 1);
  go = false;
  NamedThread owner = std::move(*spawn_named_thread("worker", gated));
  EXPECT_EQ(owner.name(), "worker");
  let_go();
  owner = NamedThread();
  EXPECT_EQ(finished, 2);
}

// ---- Keyed locks ------------------------------------------------------------------------------------------------

TEST(KeyedLocks, SameKeySharesOneMutex) {
  KeyedLockRegistry registry;
  KeyedLockHandle first = registry.acquire("op");
  KeyedLockHandle second = registry.acquire("op");
  std::unique_lock held(first);
  EXPECT_FALSE(second.try_lock());
  held.unlock();
  EXPECT_TRUE(second.try_lock());
  second.unlock();
}

TEST(KeyedLocks, WaiterRunsOnlyAfterHolderUnlocks) {
  KeyedLockRegistry registry;
  KeyedLockHandle holder = registry.acquire("op");
  holder.lock();
  std::atomic<bool> holder_done = false;
  bool waiter_saw_holder_done = false;
  std::latch locking(1);
  auto waiter = spawn_named_thread("waiter", [&] {
    KeyedLockHandle handle = registry.acquire("op");
    locking.count_down();
    std::lock_guard guard(handle);
    waiter_saw_holder_done = holder_done;
  });
  ASSERT_TRUE(waiter.has_value());
  locking.wait();  // the waiter is on its way into the lock; the check below holds whatever the timing
  holder_done = true;
  holder.unlock();
  waiter->join();
  EXPECT_TRUE(waiter_saw_holder_done);
}

TEST(KeyedLocks, DifferentKeysAreIndependent) {
  KeyedLockRegistry registry;
  std::vector<KeyedLockHandle> handles;
  for (const char* key : {"a", "ab", "preparation:a", "preparation:sync-review:a", "", "A"}) {
    handles.push_back(registry.acquire(key));
    EXPECT_TRUE(handles.back().try_lock()) << "key \"" << key << "\"";
  }
  for (auto& handle : handles) handle.unlock();
}

TEST(KeyedLocks, EntryLivesExactlyWhileHandlesExist) {
  KeyedLockRegistry registry;
  EXPECT_FALSE(registry.contains(""));
  {
    KeyedLockHandle holder = registry.acquire("");
    KeyedLockHandle waiter = registry.acquire("");
    EXPECT_TRUE(registry.contains(""));
    registry.release(std::move(holder));
    EXPECT_TRUE(registry.contains("")) << "the waiter's handle still exists";
    registry.release(std::move(waiter));
    EXPECT_FALSE(registry.contains(""));
  }
  // A later acquire starts a fresh entry.
  KeyedLockHandle again = registry.acquire("");
  EXPECT_TRUE(registry.contains(""));
}

TEST(KeyedLocks, ConcurrentUseLeavesNoEntry) {
  KeyedLockRegistry registry;
  const std::vector<std::string> keys = {"x", "y"};
  std::atomic<int> inside[2] = {0, 0};
  std::atomic<bool> overlap = false;
  std::vector<NamedThread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.push_back(*spawn_named_thread("keyed-" + std::to_string(t), [&, t] {
      for (int round = 0; round < 2000; ++round) {
        const int k = (t + round) % 2;
        KeyedLockHandle handle = registry.acquire(keys[k]);
        std::lock_guard guard(handle);
        if (inside[k].fetch_add(1) != 0) overlap = true;
        inside[k].fetch_sub(1);
      }
    }));
  }
  for (auto& thread : threads) thread.join();
  EXPECT_FALSE(overlap);
  EXPECT_FALSE(registry.contains("x"));
  EXPECT_FALSE(registry.contains("y"));
}

TEST(KeyedLocks, SimultaneousReleasesLeaveNoEntry) {
  // Two threads share each key and give their handles back at the same moment. Keys are used once, as
  // operation identities are, so an entry left behind would stay for good.
  KeyedLockRegistry registry;
  constexpr int kRounds = 5000;
  std::barrier sync(2);
  auto share_keys = [&] {
    for (int round = 0; round < kRounds; ++round) {
      KeyedLockHandle handle = registry.acquire(std::to_string(round));
      sync.arrive_and_wait();
    }
  };
  std::vector<NamedThread> threads;
  threads.push_back(*spawn_named_thread("keyed-a", share_keys));
  threads.push_back(*spawn_named_thread("keyed-b", share_keys));
  for (auto& thread : threads) thread.join();
  int left = 0;
  for (int round = 0; round < kRounds; ++round) left += registry.contains(std::to_string(round)) ? 1 : 0;
  EXPECT_EQ(left, 0);
}

TEST(KeyedLocks, ProcessRegistry) {
  KeyedLockHandle handle = acquire_keyed_lock("process-wide");
  EXPECT_EQ(handle.key(), "process-wide");
  EXPECT_TRUE(KeyedLockRegistry::process().contains("process-wide"));
  release_keyed_lock(std::move(handle));
  EXPECT_FALSE(KeyedLockRegistry::process().contains("process-wide"));
}

}  // namespace
}  // namespace quillet::core
