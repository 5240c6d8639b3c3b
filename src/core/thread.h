// Named threads and keyed operation locks.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/error.h"

namespace quillet::core {

// The owner of a thread started by spawn_named_thread. Dropping a thread that was not joined joins it.
class NamedThread {
 public:
  NamedThread() = default;
  NamedThread(NamedThread&& other) noexcept;
  NamedThread& operator=(NamedThread&& other) noexcept;
  ~NamedThread();

  bool joinable() const { return joinable_; }
  // Waits for the thread to end.
  void join();
  const std::string& name() const { return name_; }

 private:
  friend Result<NamedThread> spawn_named_thread(std::string name, std::move_only_function<void()> fn,
                                                std::size_t stack_bytes);
  NamedThread(pthread_t thread, std::string name) : thread_(thread), joinable_(true), name_(std::move(name)) {}

  pthread_t thread_{};
  bool joinable_ = false;
  std::string name_;
};

// Starts a thread that runs `fn`. The operating system's name of the thread is the first 15 bytes of `name`
// (cut so that no UTF-8 sequence is split), which is all Linux keeps; the full name is current_thread_name()
// inside the thread. `stack_bytes` sets the stack size (0: the system's default). An exception that escapes
// `fn` ends the program, as with std::thread.
Result<NamedThread> spawn_named_thread(std::string name, std::move_only_function<void()> fn,
                                       std::size_t stack_bytes = 0);

// The full name given to spawn_named_thread for the calling thread; empty in a thread not started by it.
const std::string& current_thread_name();

// ---------------------------------------------------------------------------------------------------------------

class KeyedLockRegistry;

// A share in the lock of one key. Every handle of a key refers to the same mutex, which is not re-entrant:
// a thread holding a key's lock never locks that key again. Lock it for the critical part (it meets the
// standard Lockable requirements, so std::unique_lock / std::lock_guard work) and unlock before the handle
// goes. Dropping the handle gives its share back to the registry.
class KeyedLockHandle {
 public:
  KeyedLockHandle(KeyedLockHandle&& other) noexcept = default;
  KeyedLockHandle& operator=(KeyedLockHandle&&) = delete;
  ~KeyedLockHandle();

  const std::string& key() const { return key_; }
  void lock() { mutex_->lock(); }
  void unlock() { mutex_->unlock(); }
  bool try_lock() { return mutex_->try_lock(); }

 private:
  friend class KeyedLockRegistry;
  KeyedLockHandle(KeyedLockRegistry& registry, std::string key, std::shared_ptr<std::mutex> mutex)
      : registry_(&registry), key_(std::move(key)), mutex_(std::move(mutex)) {}

  KeyedLockRegistry* registry_;
  std::string key_;
  std::shared_ptr<std::mutex> mutex_;  // null once moved from
};

// Hands out one mutex per text key, compared byte for byte: operations with the same key never run their
// critical part at once, operations with different keys do not wait for each other. The registry keeps a key
// only while handles of it exist and never keeps a mutex alive by itself. Its own mutex is a leaf: it is held
// for one lookup and never while anyone waits for a key.
class KeyedLockRegistry {
 public:
  KeyedLockRegistry() = default;
  KeyedLockRegistry(const KeyedLockRegistry&) = delete;
  KeyedLockRegistry& operator=(const KeyedLockRegistry&) = delete;

  // The registry of the process, created on first use and never destroyed.
  static KeyedLockRegistry& process();

  // The handle of `key`'s mutex, created when no handle of the key exists. Does not lock; never fails.
  KeyedLockHandle acquire(std::string_view key);
  // Gives the handle back (the same as dropping it). Unlock first.
  void release(KeyedLockHandle handle) { (void)handle; }

  // True while a handle of `key` exists.
  bool contains(std::string_view key) const;

 private:
  friend class KeyedLockHandle;
  void give_back(const std::string& key, std::shared_ptr<std::mutex>& mutex) noexcept;

  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::weak_ptr<std::mutex>> entries_;
};

// acquire / release on the registry of the process.
KeyedLockHandle acquire_keyed_lock(std::string_view key);
void release_keyed_lock(KeyedLockHandle handle);

}  // namespace quillet::core
