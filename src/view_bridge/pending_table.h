// A table of requests to the front end that wait for answers: request id → the windows still expected to
// answer, the request's own data and its reply mailbox. The sender registers its entry before it emits the
// request, so that no answer can arrive ahead of it, and the registration removes the entry again when it goes
// out of scope, whatever way the sender leaves. Answers and view departures reach the waiting sender only
// through the mailbox.
//
// Expected answers are counted per window, not per view id: two windows that report one view id each owe
// their own answer, so the answer of one window never stands in for the other's.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "core/error.h"
#include "view_bridge/mailbox.h"
#include "view_bridge/view_registry.h"

namespace quillet::view_bridge {

// What became of an answer that passed its checks.
enum class Delivery { Delivered, Dropped };

template <class Message, class Extra = std::monostate>
class PendingTable {
 public:
  struct Entry {
    ConnectedWindows expected;  // label → view id of the windows that still owe an answer
    Extra extra;
    std::shared_ptr<Mailbox<Message>> mailbox;
  };

  // The sender's hold of its entry; destroying it removes the entry.
  class Registration {
   public:
    Registration(PendingTable& table, std::string request_id, std::shared_ptr<Mailbox<Message>> mailbox)
        : table_(&table), request_id_(std::move(request_id)), mailbox_(std::move(mailbox)) {}
    Registration(Registration&& other) noexcept
        : table_(std::exchange(other.table_, nullptr)),
          request_id_(std::move(other.request_id_)),
          mailbox_(std::move(other.mailbox_)) {}
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    Registration& operator=(Registration&&) = delete;
    ~Registration() {
      if (table_ != nullptr) table_->remove(request_id_);
    }

    const std::string& request_id() const { return request_id_; }
    std::optional<Message> receive_until(Clock::time_point deadline) { return mailbox_->receive_until(deadline); }

   private:
    PendingTable* table_;
    std::string request_id_;
    std::shared_ptr<Mailbox<Message>> mailbox_;
  };

  Registration insert(std::string request_id, ConnectedWindows expected, Extra extra = {}) {
    auto mailbox = std::make_shared<Mailbox<Message>>();
    {
      std::lock_guard guard(mutex_);
      entries_.insert_or_assign(request_id, Entry{std::move(expected), std::move(extra), mailbox});
    }
    return Registration(*this, std::move(request_id), std::move(mailbox));
  }

  // An answer of the window `label`, speaking for `view_id`, to `request_id`. Under the table lock: an unknown
  // request id, or an entry that `accepts` (when given) turns down, drops the answer; otherwise `make(entry)`
  // builds the message (its failure refuses the answer and is returned, the entry untouched); a window not (or
  // no longer) expected with this view id drops the answer; else the window leaves the expected set and the
  // message is posted.
  core::Result<Delivery> deliver(std::string_view request_id, std::string_view label, std::string_view view_id,
                                 const std::function<core::Result<Message>(const Entry&)>& make,
                                 const std::function<bool(const Entry&)>& accepts = {}) {
    std::lock_guard guard(mutex_);
    auto it = entries_.find(request_id);
    if (it == entries_.end()) return Delivery::Dropped;
    if (accepts && !accepts(it->second)) return Delivery::Dropped;
    auto message = make(it->second);
    if (!message) return std::unexpected(std::move(message).error());
    auto window = it->second.expected.find(label);
    if (window == it->second.expected.end() || window->second != view_id) return Delivery::Dropped;
    it->second.expected.erase(window);
    it->second.mailbox->post(std::move(*message));
    return Delivery::Delivered;
  }

  // The view `view_id` went away: every entry that expects it loses its windows with that view id and gets
  // `failure`; with `remove_entry` the entry itself is removed too.
  void fail_view(std::string_view view_id, const Message& failure, bool remove_entry) {
    std::lock_guard guard(mutex_);
    for (auto it = entries_.begin(); it != entries_.end();) {
      bool expected = std::erase_if(it->second.expected, [&](const auto& w) { return w.second == view_id; }) > 0;
      if (expected) it->second.mailbox->post(failure);
      if (expected && remove_entry) {
        it = entries_.erase(it);
      } else {
        ++it;
      }
    }
  }

  bool contains(std::string_view request_id) const {
    std::lock_guard guard(mutex_);
    return entries_.find(request_id) != entries_.end();
  }

 private:
  void remove(const std::string& request_id) {
    std::lock_guard guard(mutex_);
    entries_.erase(request_id);
  }

  mutable std::mutex mutex_;
  std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace quillet::view_bridge
