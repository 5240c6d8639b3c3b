#include "automation_access/client_access_lock.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace quillet::automation_access {
namespace {

// Waits, without sleeping, until `condition` holds.
template <class Condition>
void wait_until(Condition condition) {
  while (!condition()) std::this_thread::yield();
}

// The order in which threads reached their holds.
class HoldOrder {
 public:
  void note(std::string what) {
    std::lock_guard guard(mutex_);
    order_.push_back(std::move(what));
  }
  std::vector<std::string> order() {
    std::lock_guard guard(mutex_);
    return order_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> order_;
};

// A thread that waits for the exclusive hold and notes "writer" once it has it; returns once the thread waits.
std::thread start_waiting_writer(ClientAccessLock& lock, HoldOrder& order) {
  std::thread writer([&] {
    auto hold = lock.lock_exclusive();
    order.note("writer");
  });
  wait_until([&] { return lock.waiting_writers() == 1; });
  return writer;
}

TEST(ClientAccessLock, SharesDoNotWaitForEachOther) {
  ClientAccessLock lock;
  auto first = lock.lock_shared();
  std::thread other([&] {
    auto second = lock.try_lock_shared();
    EXPECT_TRUE(second.held());
  });
  other.join();
  EXPECT_TRUE(first.held());
}

TEST(ClientAccessLock, AWaitingWriterGoesBeforeLaterReaders) {
  ClientAccessLock lock;
  HoldOrder order;
  auto first = lock.lock_shared();
  std::thread writer = start_waiting_writer(lock, order);

  // A new reader on another thread neither gets a share at once nor slips past the writer.
  std::thread refused([&] { EXPECT_FALSE(lock.try_lock_shared().held()); });
  refused.join();
  std::thread reader([&] {
    auto hold = lock.lock_shared();
    order.note("reader");
  });
  wait_until([&] { return lock.waiting_readers() == 1; });

  first.release();
  writer.join();
  reader.join();
  EXPECT_EQ(order.order(), (std::vector<std::string>{"writer", "reader"}));
}

TEST(ClientAccessLock, AStreamOfReadersDoesNotStarveAWriter) {
  ClientAccessLock lock;
  std::atomic<bool> writer_done{false};
  std::atomic<int> readers_started{0};
  // Four threads take and drop shares as fast as they can, so that some share is nearly always held; the writer
  // gets in because a waiting writer holds back every new share.
  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i) {
    readers.emplace_back([&] {
      ++readers_started;
      while (!writer_done) {
        auto hold = lock.lock_shared();
      }
    });
  }
  wait_until([&] { return readers_started == 4; });
  {
    auto hold = lock.lock_exclusive();
    writer_done = true;
  }
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(lock.waiting_writers(), 0u);
}

TEST(ClientAccessLock, ANestedShareIsGrantedWhileAWriterWaits) {
  ClientAccessLock lock;
  HoldOrder order;
  auto outer = lock.lock_shared();
  std::thread writer = start_waiting_writer(lock, order);

  auto tried = lock.try_lock_shared();
  EXPECT_TRUE(tried.held());
  auto nested = lock.lock_shared();  // would wait for ever behind the writer without the nesting rule
  EXPECT_TRUE(nested.held());
  order.note("nested");

  nested.release();
  tried.release();
  EXPECT_EQ(lock.waiting_writers(), 1u);  // the outer share still keeps the writer out
  outer.release();
  writer.join();
  EXPECT_EQ(order.order(), (std::vector<std::string>{"nested", "writer"}));
}

TEST(ClientAccessLock, AShareMovedToAnotherThreadStillReleasesTheLock) {
  ClientAccessLock lock;
  auto hold = lock.lock_shared();
  std::thread([moved = std::move(hold)]() mutable { moved.release(); }).join();
  EXPECT_FALSE(hold.held());
  auto exclusive = lock.lock_exclusive();
  EXPECT_TRUE(exclusive.held());
  std::thread([&] { EXPECT_FALSE(lock.try_lock_shared().held()); }).join();
  exclusive.release();
  EXPECT_TRUE(lock.try_lock_shared().held());
}

TEST(ClientAccessLock, AWriterExcludesReadersAndOtherWriters) {
  ClientAccessLock lock;
  HoldOrder order;
  auto exclusive = lock.lock_exclusive();
  std::thread second_writer([&] {
    auto hold = lock.lock_exclusive();
    order.note("second writer");
  });
  std::thread reader([&] {
    auto hold = lock.lock_shared();
    order.note("reader");
  });
  wait_until([&] { return lock.waiting_writers() == 1 && lock.waiting_readers() == 1; });
  order.note("first writer");
  exclusive.release();
  second_writer.join();
  reader.join();
  EXPECT_EQ(order.order(), (std::vector<std::string>{"first writer", "second writer", "reader"}));
}

}  // namespace
}  // namespace quillet::automation_access
