#include "platform/event_loop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace quillet::platform {

core::Result<std::unique_ptr<EventLoop>> EventLoop::create() {
  int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0) return core::fail(core::Error::os(errno, "Could not create the event loop"));
  return std::unique_ptr<EventLoop>(new EventLoop(fd));
}

EventLoop::~EventLoop() { ::close(event_fd_); }

void EventLoop::wake() const noexcept {
  const std::uint64_t one = 1;
  // The counter cannot overflow in practice; a full counter wakes the loop just the same.
  while (::write(event_fd_, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void EventLoop::wait() const noexcept {
  pollfd pfd{event_fd_, POLLIN, 0};
  while (::poll(&pfd, 1, -1) < 0 && errno == EINTR) {
  }
  // Reset the counter; the loop looks at the queue and the exit code again after every wake-up.
  std::uint64_t count = 0;
  while (::read(event_fd_, &count, sizeof count) < 0 && errno == EINTR) {
  }
}

core::Result<void> EventLoop::post(Task task) {
  {
    std::lock_guard guard(mutex_);
    if (state_ == State::Ended) return core::fail("The event loop has ended");
    queue_.push_back(std::move(task));
  }
  wake();
  return {};
}

void EventLoop::request_exit(int code) noexcept {
  const int saved_errno = errno;
  std::int64_t none = kNoExit;
  exit_code_.compare_exchange_strong(none, code);
  wake();
  errno = saved_errno;
}

std::optional<int> EventLoop::exit_code() const noexcept {
  const std::int64_t code = exit_code_.load();
  if (code == kNoExit) return std::nullopt;
  return static_cast<int>(code);
}

core::Result<int> EventLoop::run() {
  {
    std::lock_guard guard(mutex_);
    if (state_ != State::NotStarted) return core::fail("The event loop already ran");
    state_ = State::Running;
  }
  for (;;) {
    if (auto code = exit_code()) {
      close();
      return *code;
    }
    Task task;
    {
      std::lock_guard guard(mutex_);
      if (!queue_.empty()) {
        task = std::move(queue_.front());
        queue_.pop_front();
      }
    }
    if (task) {
      task();
    } else {
      wait();
    }
  }
}

void EventLoop::close() {
  std::deque<Task> dropped;
  {
    std::lock_guard guard(mutex_);
    state_ = State::Ended;
    dropped.swap(queue_);
  }
  // The dropped tasks are destroyed here, outside the lock, as a task's captures may post again.
}

}  // namespace quillet::platform
