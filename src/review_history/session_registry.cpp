#include "review_history/session_registry.h"

namespace quillet::review_history {

void SessionRegistry::insert(std::string session_id, SessionRecord record) {
  std::lock_guard guard(mutex_);
  sessions_.insert_or_assign(std::move(session_id), std::move(record));
}

void SessionRegistry::remove(std::string_view session_id) {
  std::lock_guard guard(mutex_);
  sessions_.erase(std::string(session_id));
}

std::optional<SessionRecord> SessionRegistry::get(std::string_view session_id) const {
  std::lock_guard guard(mutex_);
  auto found = sessions_.find(std::string(session_id));
  if (found == sessions_.end()) return std::nullopt;
  return found->second;
}

std::optional<SessionRecord> session_registry_get(const SessionRegistry& registry, std::string_view session_id) {
  return registry.get(session_id);
}

}  // namespace quillet::review_history
