#include "automation_access/client_access_lock.h"

#include <utility>

namespace quillet::automation_access {

bool ClientAccessLock::share_admissible(std::thread::id thread) const {
  if (writer_active_) return false;
  return waiting_writers_ == 0 || shares_by_thread_.contains(thread);
}

ClientAccessLock::SharedHold ClientAccessLock::admit_share(std::thread::id thread) {
  ++shares_by_thread_[thread];
  ++shares_;
  return SharedHold(this, thread);
}

ClientAccessLock::SharedHold ClientAccessLock::lock_shared() {
  const std::thread::id thread = std::this_thread::get_id();
  std::unique_lock guard(mutex_);
  if (!share_admissible(thread)) {
    ++waiting_readers_;
    readers_cv_.wait(guard, [&] { return share_admissible(thread); });
    --waiting_readers_;
  }
  return admit_share(thread);
}

ClientAccessLock::SharedHold ClientAccessLock::try_lock_shared() {
  const std::thread::id thread = std::this_thread::get_id();
  std::lock_guard guard(mutex_);
  if (!share_admissible(thread)) return {};
  return admit_share(thread);
}

ClientAccessLock::ExclusiveHold ClientAccessLock::lock_exclusive() {
  std::unique_lock guard(mutex_);
  ++waiting_writers_;
  writers_cv_.wait(guard, [&] { return !writer_active_ && shares_ == 0; });
  --waiting_writers_;
  writer_active_ = true;
  return ExclusiveHold(this, std::this_thread::get_id());
}

std::size_t ClientAccessLock::waiting_readers() const {
  std::lock_guard guard(mutex_);
  return waiting_readers_;
}

std::size_t ClientAccessLock::waiting_writers() const {
  std::lock_guard guard(mutex_);
  return waiting_writers_;
}

std::size_t ClientAccessLock::shares_held() const {
  std::lock_guard guard(mutex_);
  return shares_;
}

void ClientAccessLock::release(bool exclusive, std::thread::id owner) noexcept {
  std::lock_guard guard(mutex_);
  if (exclusive) {
    writer_active_ = false;
    // A waiting writer goes first; the readers wake too and wait again while one still waits.
    if (waiting_writers_ > 0) writers_cv_.notify_one();
    readers_cv_.notify_all();
    return;
  }
  if (auto it = shares_by_thread_.find(owner); it != shares_by_thread_.end() && --it->second == 0) {
    shares_by_thread_.erase(it);
  }
  if (--shares_ == 0) writers_cv_.notify_one();
}

ClientAccessLock& client_access_lock() {
  static ClientAccessLock lock;
  return lock;
}

}  // namespace quillet::automation_access
