#include "core/thread.h"

#include <fmt/format.h>

#include "core/text.h"

namespace quillet::core {

namespace {

thread_local std::string current_name;

// Linux keeps 15 bytes of a thread's name (16 with the terminating NUL).
constexpr std::size_t kOsThreadNameBytes = 15;

// The longest prefix of `name` that fits the operating system's limit without splitting a UTF-8 sequence.
std::string os_thread_name(std::string_view name) {
  if (name.size() <= kOsThreadNameBytes) return std::string(name);
  return std::string(name.substr(0, floor_char_boundary(name, kOsThreadNameBytes)));
}

struct ThreadStart {
  std::string name;
  std::move_only_function<void()> fn;
};

void* thread_main(void* arg) noexcept {
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(arg));
  current_name = std::move(start->name);
  pthread_setname_np(pthread_self(), os_thread_name(current_name).c_str());
  start->fn();
  return nullptr;
}

}  // namespace

NamedThread::NamedThread(NamedThread&& other) noexcept
    : thread_(other.thread_), joinable_(std::exchange(other.joinable_, false)), name_(std::move(other.name_)) {}

NamedThread& NamedThread::operator=(NamedThread&& other) noexcept {
  if (this != &other) {
    if (joinable_) join();
    thread_ = other.thread_;
    joinable_ = std::exchange(other.joinable_, false);
    name_ = std::move(other.name_);
  }
  return *this;
}

NamedThread::~NamedThread() {
  if (joinable_) join();
}

void NamedThread::join() {
  if (!joinable_) return;
  pthread_join(thread_, nullptr);
  joinable_ = false;
}

Result<NamedThread> spawn_named_thread(std::string name, std::move_only_function<void()> fn,
                                       std::size_t stack_bytes) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int rc = stack_bytes != 0 ? pthread_attr_setstacksize(&attr, stack_bytes) : 0;
  auto start = std::make_unique<ThreadStart>(ThreadStart{name, std::move(fn)});
  pthread_t thread{};
  if (rc == 0) rc = pthread_create(&thread, &attr, thread_main, start.get());
  pthread_attr_destroy(&attr);
  if (rc != 0) return fail(Error::os(rc, fmt::format("Cannot start thread \"{}\"", name)));
  start.release();  // the thread owns it now
  return NamedThread(thread, std::move(name));
}

const std::string& current_thread_name() { return current_name; }

// ---- Keyed locks ----------------------------------------------------------------------------------------------

KeyedLockHandle::~KeyedLockHandle() {
  if (mutex_) registry_->give_back(key_, mutex_);
}

KeyedLockRegistry& KeyedLockRegistry::process() {
  // Never destroyed, so that handles dropped while the process exits still find it.
  static auto* registry = new KeyedLockRegistry;
  return *registry;
}

KeyedLockHandle KeyedLockRegistry::acquire(std::string_view key) {
  std::string own_key(key);
  std::lock_guard guard(mutex_);
  std::weak_ptr<std::mutex>& entry = entries_[own_key];
  std::shared_ptr<std::mutex> mutex = entry.lock();
  if (!mutex) {
    mutex = std::make_shared<std::mutex>();
    entry = mutex;
  }
  return KeyedLockHandle(*this, std::move(own_key), std::move(mutex));
}

void KeyedLockRegistry::give_back(const std::string& key, std::shared_ptr<std::mutex>& mutex) noexcept {
  std::lock_guard guard(mutex_);
  // The reference is dropped under the registry mutex: two handles of a key given back at the same moment
  // would otherwise each see the other's reference and both leave the entry behind.
  mutex.reset();
  auto it = entries_.find(key);
  if (it != entries_.end() && it->second.expired()) entries_.erase(it);
}

bool KeyedLockRegistry::contains(std::string_view key) const {
  std::lock_guard guard(mutex_);
  return entries_.contains(std::string(key));
}

KeyedLockHandle acquire_keyed_lock(std::string_view key) { return KeyedLockRegistry::process().acquire(key); }

void release_keyed_lock(KeyedLockHandle handle) { KeyedLockRegistry::process().release(std::move(handle)); }

}  // namespace quillet::core
