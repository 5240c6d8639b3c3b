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

namespace quillet::automation_access {

class ClientAccessLock {
 public:
  // A share of the lock, released when dropped or by release().
  class SharedHold {
   public:
    SharedHold() = default;
    SharedHold(SharedHold&& other) noexcept;
    SharedHold& operator=(SharedHold&& other) noexcept;
    SharedHold(const SharedHold&) = delete;
    SharedHold& operator=(const SharedHold&) = delete;
    ~SharedHold() { release(); }

    bool held() const noexcept { return lock_ != nullptr; }
    void release() noexcept;

   private:
    friend class ClientAccessLock;
    SharedHold(ClientAccessLock* lock, std::thread::id owner) : lock_(lock), owner_(owner) {}

    ClientAccessLock* lock_ = nullptr;
    std::thread::id owner_;
  };

  // The exclusive hold, released when dropped or by release().
  class ExclusiveHold {
   public:
    ExclusiveHold() = default;
    ExclusiveHold(ExclusiveHold&& other) noexcept;
    ExclusiveHold& operator=(ExclusiveHold&& other) noexcept;
    ExclusiveHold(const ExclusiveHold&) = delete;
    ExclusiveHold& operator=(const ExclusiveHold&) = delete;
    ~ExclusiveHold() { release(); }

    bool held() const noexcept { return lock_ != nullptr; }
    void release() noexcept;

   private:
    friend class ClientAccessLock;
    explicit ExclusiveHold(ClientAccessLock* lock) : lock_(lock) {}

    ClientAccessLock* lock_ = nullptr;
  };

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
  void release_shared(std::thread::id owner) noexcept;
  void release_exclusive() noexcept;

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
