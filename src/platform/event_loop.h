// A task queue that one thread runs until it is asked to stop: the main-thread event loop of the headless
// shell.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/error.h"

namespace quillet::platform {

class EventLoop {
 public:
  using Task = std::move_only_function<void()>;

  // Fails only when the system gives no event descriptor.
  static core::Result<std::unique_ptr<EventLoop>> create();

  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;
  ~EventLoop();

  // Queues `task`. Tasks queued before run() wait for it. Fails once the loop has ended. Any thread.
  core::Result<void> post(Task task);

  // Asks the loop to stop with `code` once the task it is running returns; the first request decides the code,
  // later ones change nothing. Any thread, and async-signal-safe: it stores the code in a lock-free atomic and
  // writes to the loop's event descriptor, nothing else.
  void request_exit(int code) noexcept;

  // The code of the first exit request, none before one came.
  std::optional<int> exit_code() const noexcept;

  // Runs the queued tasks on the calling thread, one at a time in the order they were posted, waiting for new
  // ones while the queue is empty, until an exit is requested (a request that came before run() stops it at
  // once). Returns the exit code. Tasks still queued then are dropped, and later posts fail. Runs once: a
  // second call fails.
  core::Result<int> run();

  // Ends the loop without running it (or after it ran): queued tasks are dropped and later posts fail.
  void close();

 private:
  enum class State { NotStarted, Running, Ended };
  static constexpr std::int64_t kNoExit = INT64_MIN;
  static_assert(std::atomic<std::int64_t>::is_always_lock_free);

  explicit EventLoop(int event_fd) : event_fd_(event_fd) {}
  void wake() const noexcept;
  void wait() const noexcept;

  const int event_fd_;
  std::atomic<std::int64_t> exit_code_{kNoExit};
  std::mutex mutex_;
  State state_ = State::NotStarted;
  std::deque<Task> queue_;
};

}  // namespace quillet::platform
