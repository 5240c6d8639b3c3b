// The reply channel of one request to the front end: unbounded, any number of senders, one receiver. Posting
// never blocks, so an answer may be posted while a table lock is held; the receiver waits with a deadline on
// the monotonic clock and takes messages already queued even when the deadline has passed.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace quillet::view_bridge {

using Clock = std::chrono::steady_clock;

template <class Message>
class Mailbox {
 public:
  void post(Message message) {
    {
      std::lock_guard guard(mutex_);
      queue_.push_back(std::move(message));
    }
    ready_.notify_one();
  }

  // The oldest message, or none when nothing arrived by `deadline`.
  std::optional<Message> receive_until(Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    if (!ready_.wait_until(lock, deadline, [this] { return !queue_.empty(); })) return std::nullopt;
    Message message = std::move(queue_.front());
    queue_.pop_front();
    return message;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Message> queue_;
};

}  // namespace quillet::view_bridge
