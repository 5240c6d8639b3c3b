#include "events/change_hooks.h"

#include <mutex>

namespace quillet::events {

void ChangeHooks::set_documents_saved(ChangeHook hook) {
  ChangeHook previous;
  {
    std::unique_lock guard(documents_saved_mutex_);
    previous = std::exchange(documents_saved_, std::move(hook));
  }
  // The earlier hook (and the application handle it holds) is released outside the lock.
}

void ChangeHooks::notify_memo_embedding(std::string_view memo_id) const {
  if (const MemoEmbeddingHook* hook = memo_embedding_.get(); hook != nullptr && *hook) (*hook)(memo_id);
}

void ChangeHooks::notify_memos_changed() const {
  if (const ChangeHook* hook = memos_changed_.get(); hook != nullptr && *hook) (*hook)();
}

void ChangeHooks::notify_documents_saved() const {
  std::shared_lock guard(documents_saved_mutex_);
  if (documents_saved_) documents_saved_();
}

ChangeHooks& change_hooks() {
  static ChangeHooks hooks;
  return hooks;
}

void notify_memo_embedding(std::string_view memo_id) { change_hooks().notify_memo_embedding(memo_id); }
void notify_memos_changed() { change_hooks().notify_memos_changed(); }
void notify_documents_saved() { change_hooks().notify_documents_saved(); }

}  // namespace quillet::events
