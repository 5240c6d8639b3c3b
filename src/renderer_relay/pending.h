// The two building blocks every renderer relay shares: a table of pending requests keyed by request id, from
// which each entry is taken out exactly once, and the mailbox that links one waiting requester to whoever ends
// its request.
//
//   PendingRequestTable<Mailbox<Text>::Sender> table;
//   Mailbox<Text> mailbox;
//   if (!table.insert(id, mailbox.sender())) return duplicate;   // the id is already pending
//   ... emit the request ...
//   auto outcome = mailbox.receive_until(deadline);             // a value, closed, or timed out
//
// Ownership: a mailbox's state is shared by the receiver and its sender; dropping the last sender closes the
// mailbox, so taking an entry out of its table and dropping it wakes the waiter with "closed". Thread use: every
// method may be called from any thread. Each table and each mailbox holds one mutex of its own, held for one
// map operation or one hand-over only, never while a caller's function runs or while anybody waits.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quillet::renderer_relay {

using SteadyClock = std::chrono::steady_clock;

// A process-wide table of one relay kind: request id (compared byte for byte) to its pending entry.
template <class Entry>
class PendingRequestTable {
 public:
  // Inserts the entry unless the id is pending already; false (and the table unchanged) in that case.
  bool insert(std::string id, Entry entry) {
    std::lock_guard guard(mutex_);
    return entries_.try_emplace(std::move(id), std::move(entry)).second;
  }

  // Takes the entry of `id` out of the table; none when it is not pending. The one point of decision: of all
  // the paths that end a request, exactly one gets the entry.
  std::optional<Entry> take(std::string_view id) {
    std::lock_guard guard(mutex_);
    auto found = entries_.find(id);
    if (found == entries_.end()) return std::nullopt;
    std::optional<Entry> entry(std::move(found->second));
    entries_.erase(found);
    return entry;
  }

  bool contains(std::string_view id) const {
    std::lock_guard guard(mutex_);
    return entries_.find(id) != entries_.end();
  }

  // Runs `change` on the entry of `id` under the table's lock; false when the id is not pending. `change` must
  // be a short update of the entry (no waiting, no emission, no other lock).
  template <class Change>
  bool update(std::string_view id, Change&& change) {
    std::lock_guard guard(mutex_);
    auto found = entries_.find(id);
    if (found == entries_.end()) return false;
    change(found->second);
    return true;
  }

  // Takes every entry out, for a shutdown: each one's requester then learns that its request is over.
  std::map<std::string, Entry, std::less<>> take_all() {
    std::lock_guard guard(mutex_);
    return std::exchange(entries_, {});
  }

  std::size_t size() const {
    std::lock_guard guard(mutex_);
    return entries_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Entry, std::less<>> entries_;
};

// An unbounded mailbox with one receiver: sending never blocks. The receiver learns "closed" once every sender
// is gone and no message is left.
template <class T>
class Mailbox {
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<T> messages;
    std::size_t senders = 0;
    bool receiver_gone = false;
  };

 public:
  // One sending end. Move-only; dropping it gives up its share, and the last share closes the mailbox.
  class Sender {
   public:
    Sender() = default;
    explicit Sender(std::shared_ptr<State> state) : state_(std::move(state)) {
      std::lock_guard guard(state_->mutex);
      ++state_->senders;
    }
    Sender(Sender&& other) noexcept : state_(std::move(other.state_)) {}
    Sender& operator=(Sender&& other) noexcept {
      if (this != &other) {
        release();
        state_ = std::move(other.state_);
      }
      return *this;
    }
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;
    ~Sender() { release(); }

    // Hands `message` over; false, and the message dropped, when the receiver is gone.
    bool send(T message) {
      if (!state_) return false;
      {
        std::lock_guard guard(state_->mutex);
        if (state_->receiver_gone) return false;
        state_->messages.push_back(std::move(message));
      }
      state_->changed.notify_all();
      return true;
    }

   private:
    void release() {
      if (!state_) return;
      {
        std::lock_guard guard(state_->mutex);
        --state_->senders;
      }
      state_->changed.notify_all();
      state_.reset();
    }

    std::shared_ptr<State> state_;
  };

  enum class Status { Received, Closed, TimedOut };

  struct Received {
    Status status = Status::Closed;
    std::optional<T> message;
  };

  Mailbox() : state_(std::make_shared<State>()) {}
  Mailbox(const Mailbox&) = delete;
  Mailbox& operator=(const Mailbox&) = delete;
  ~Mailbox() {
    std::lock_guard guard(state_->mutex);
    state_->receiver_gone = true;
    state_->messages.clear();
  }

  Sender sender() { return Sender(state_); }

  // The next message; Closed when none is left and every sender is gone; TimedOut when `deadline` passes first.
  Received receive_until(SteadyClock::time_point deadline) {
    std::unique_lock lock(state_->mutex);
    const bool ready = state_->changed.wait_until(
        lock, deadline, [&] { return !state_->messages.empty() || state_->senders == 0; });
    if (!state_->messages.empty()) {
      Received out{Status::Received, std::move(state_->messages.front())};
      state_->messages.pop_front();
      return out;
    }
    return Received{ready ? Status::Closed : Status::TimedOut, std::nullopt};
  }

  // Waits until a message waits or every sender is gone, or `deadline` passes; consumes nothing. True when ready.
  bool wait_ready_until(SteadyClock::time_point deadline) {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_until(lock, deadline,
                                      [&] { return !state_->messages.empty() || state_->senders == 0; });
  }

  // True once a message waits or every sender is gone; never waits.
  bool ready() {
    std::lock_guard guard(state_->mutex);
    return !state_->messages.empty() || state_->senders == 0;
  }

 private:
  std::shared_ptr<State> state_;
};

}  // namespace quillet::renderer_relay
