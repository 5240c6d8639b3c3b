#include "automation_access/client_access_lock.h"

#include <utility>

namespace quillet::automation_access {

ClientAccessLock::SharedHold::SharedHold(SharedHold&& other) noexcept
    : lock_(std::exchange(other.lock_, nullptr)), owner_(other.owner_) {}

ClientAccessLock::SharedHold& ClientAccessLock::SharedHold::operator=(SharedHold&& other) noexcept {
  if (this != &other) {
    release();
    lock_ = std::exchange(other.lock_, nullptr);
    owner_ = other.owner_;
  }
  return *this;
}

void ClientAccessLock::SharedHold::release() noexcept {
  if (ClientAccessLock* lock = std::exchange(lock_, nullptr)) lock->release_shared(owner_);
}

ClientAccessLock::ExclusiveHold::ExclusiveHold(ExclusiveHold&& other) noexcept
    : lock_(std::exchange(other.lock_, nullptr)) {}

ClientAccessLock::ExclusiveHold& ClientAccessLock::ExclusiveHold::operator=(ExclusiveHold&& other) noexcept {
  if (this != &other) {
    release();
    lock_ = std::exchange(other.lock_, nullptr);
  }
  return *this;
}

void ClientAccessLock::ExclusiveHold::release() noexcept {
  if (ClientAccessLock* lock = std::exchange(lock_, nullptr)) lock->release_exclusive();
}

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
  return ExclusiveHold(this);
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

void ClientAccessLock::release_shared(std::thread::id owner) noexcept {
  std::lock_guard guard(mutex_);
  if (auto it = shares_by_thread_.find(owner); it != shares_by_thread_.end() && --it->second == 0) {
    shares_by_thread_.erase(it);
  }
  if (--shares_ == 0) writers_cv_.notify_one();
}

void ClientAccessLock::release_exclusive() noexcept {
  std::lock_guard guard(mutex_);
  writer_active_ = false;
  // A waiting writer goes first; the readers wake too and wait again while one still waits.
  if (waiting_writers_ > 0) writers_cv_.notify_one();
  readers_cv_.notify_all();
}

ClientAccessLock& client_access_lock() {
  static ClientAccessLock lock;
  return lock;
}

}  // namespace quillet::automation_access
