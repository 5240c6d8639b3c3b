// Process-wide change hooks: storage and API code deep below the application shell tells the front end that
// memos or document files changed, and asks for one memo's embeddings to be renewed, without holding the
// application handle. The setup step installs the hooks (each holding its own application handle); a hook that
// is not installed does nothing, and invoking it reports nothing.
//
//   events::notify_memos_changed();            // after a memo change
//   events::notify_memo_embedding(memo_id);    // after a change of one memo's text
//
// Hooks may be invoked from any thread. The documents-saved hook runs under the read side of its cell's lock,
// so a hook must never install a hook itself.
#pragma once

#include <atomic>
#include <functional>
#include <shared_mutex>
#include <string_view>
#include <utility>

namespace quillet::events {

// A cell that takes its first value and keeps it: later stores are discarded. Reading never blocks.
template <class T>
class WriteOnceCell {
 public:
  WriteOnceCell() = default;
  WriteOnceCell(const WriteOnceCell&) = delete;
  WriteOnceCell& operator=(const WriteOnceCell&) = delete;

  // Stores `value` when the cell is empty; true when it was taken.
  bool set(T value) {
    int expected = kEmpty;
    if (!state_.compare_exchange_strong(expected, kWriting, std::memory_order_acq_rel)) return false;
    value_ = std::move(value);
    state_.store(kReady, std::memory_order_release);
    return true;
  }

  // The stored value, or null while the cell is empty (or its first store is still in progress).
  const T* get() const {
    return state_.load(std::memory_order_acquire) == kReady ? &value_ : nullptr;
  }

 private:
  static constexpr int kEmpty = 0;
  static constexpr int kWriting = 1;
  static constexpr int kReady = 2;

  std::atomic<int> state_{kEmpty};
  T value_{};
};

using MemoEmbeddingHook = std::function<void(std::string_view memo_id)>;
using ChangeHook = std::function<void()>;

// The three hooks: memo embedding and memos-changed in write-once cells, documents-saved in a cell whose hook
// a later installation replaces.
class ChangeHooks {
 public:
  // True when the hook was taken; an installed hook stays.
  bool set_memo_embedding(MemoEmbeddingHook hook) { return memo_embedding_.set(std::move(hook)); }
  bool set_memos_changed(ChangeHook hook) { return memos_changed_.set(std::move(hook)); }
  // Replaces (and releases) the hook installed before.
  void set_documents_saved(ChangeHook hook);

  void notify_memo_embedding(std::string_view memo_id) const;
  void notify_memos_changed() const;
  void notify_documents_saved() const;

 private:
  WriteOnceCell<MemoEmbeddingHook> memo_embedding_;
  WriteOnceCell<ChangeHook> memos_changed_;
  mutable std::shared_mutex documents_saved_mutex_;
  ChangeHook documents_saved_;
};

// The hooks of the process.
ChangeHooks& change_hooks();

// The hooks of the process, invoked when installed.
void notify_memo_embedding(std::string_view memo_id);
void notify_memos_changed();
void notify_documents_saved();

}  // namespace quillet::events
