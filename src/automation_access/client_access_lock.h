// The client access lock: one process-wide reader-writer lock that orders changes of the automation access
// files against the operations admitted by the application API's client gate.
//
// Sharing rules:
// - Shared holders never wait for each other.
// - A writer that waits makes new shared requests wait behind it, so a stream of operations cannot keep an
//   access change waiting for ever.
// - A thread that already holds a share of the lock gets a further share at once, also while a writer waits:
//   the writer waits for that thread's first share anyway, so making the nested request wait behind the writer
//   would deadlock both. (A handler that passes the gate again inside a gated call relies on this.)
// - A thread that holds a share must not ask for the exclusive hold; that waits for ever.
//
// Holds are movable objects that release the lock when dropped; a share counts for the thread that took it,
// wherever it is released. The lock's own mutex is a leaf: it is held only while the counters change.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace quillet::automation_access {

class ClientAccessLock {
 public:
  // A share of the lock (SharedHold) or the exclusive hold (ExclusiveHold), released when dropped or by
  // release(); an empty hold (default, moved from, or refused by try_lock_shared) holds nothing.
  template <bool Exclusive>
  class Hold {
   public:
    Hold() = default;
    Hold(Hold&& other) noexcept : lock_(std::exchange(other.lock_, nullptr)), owner_(other.owner_) {}
    Hold& operator=(Hold&& other) noexcept {
      if (this != &other) {
        release();
        lock_ = std::exchange(other.lock_, nullptr);
        owner_ = other.owner_;
      }
      return *this;
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold() { release(); }

    bool held() const noexcept { return lock_ != nullptr; }
    void release() noexcept {
      if (ClientAccessLock* lock = std::exchange(lock_, nullptr)) lock->release(Exclusive, owner_);
    }

   private:
    friend class ClientAccessLock;
    Hold(ClientAccessLock* lock, std::thread::id owner) : lock_(lock), owner_(owner) {}

    ClientAccessLock* lock_ = nullptr;
    std::thread::id owner_;  // the thread a share counts for
  };
  using SharedHold = Hold<false>;
  using ExclusiveHold = Hold<true>;

  ClientAccessLock() = default;
  ClientAccessLock(const ClientAccessLock&) = delete;
  ClientAccessLock& operator=(const ClientAccessLock&) = delete;

  // Waits while a writer holds the lock or (unless this thread holds a share already) while one waits for it.
  SharedHold lock_shared();
  // The same without waiting: an empty hold when the share would have to wait.
  SharedHold try_lock_shared();
  // Waits until no share and no other writer holds the lock; writers are served in no particular order.
  ExclusiveHold lock_exclusive();

  // How many threads wait for a share / for the exclusive hold now, and how many shares are held (for tests and
  // diagnostics).
  std::size_t waiting_readers() const;
  std::size_t waiting_writers() const;
  std::size_t shares_held() const;

 private:
  bool share_admissible(std::thread::id thread) const;
  SharedHold admit_share(std::thread::id thread);
  void release(bool exclusive, std::thread::id owner) noexcept;

  mutable std::mutex mutex_;
  std::condition_variable readers_cv_;
  std::condition_variable writers_cv_;
  std::map<std::thread::id, std::size_t> shares_by_thread_;
  std::size_t shares_ = 0;
  std::size_t waiting_readers_ = 0;
  std::size_t waiting_writers_ = 0;
  bool writer_active_ = false;
};

// The process-wide client access lock.
ClientAccessLock& client_access_lock();

}  // namespace quillet::automation_access
