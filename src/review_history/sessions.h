// Recording and processing sessions: the in-memory registry of the sessions that run, and the listing of the
// memo sessions kept in the database.
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/error.h"
#include "settings/processing_config.h"

namespace quillet::db {
class AppDatabase;
}

namespace quillet::review_history {

// One registered session: its processing choices, its type ("memo", ...) and the memos it is linked to.
struct SessionRecord {
  settings::ProcessingConfig config;
  std::string session_type;
  std::vector<std::string> memo_links;
};

// The registry of running recording and processing sessions, keyed by session id; empty at start-up.
class SessionRegistry {
 public:
  void insert(std::string session_id, SessionRecord record) {
    std::lock_guard guard(mutex_);
    sessions_.insert_or_assign(std::move(session_id), std::move(record));
  }

 private:
  friend std::optional<SessionRecord> session_registry_get(const SessionRegistry&, std::string_view);
  mutable std::mutex mutex_;
  std::unordered_map<std::string, SessionRecord> sessions_;
};

// A copy of the registered record of `session_id`, none when it is not registered.
std::optional<SessionRecord> session_registry_get(const SessionRegistry& registry, std::string_view session_id);

// A memo that belongs to a processing session, as the session listing gives it.
struct MemoSession {
  std::string memo_id;
  std::string session_id;
  std::optional<std::string> completed_at;  // memo_completed_at; none while the session never completed
  bool is_fast_record = false;
  std::optional<std::string> source_type;
};

// The memos that belong to a session, newest first (by completion time, else creation time), through the
// storage gate of `database`. `deferred_only` and `unviewed_only` narrow the list; `excerpt_chars` is the
// length of the excerpts that the review list shows (none: no excerpts are wanted).
core::Result<std::vector<MemoSession>> list_memo_sessions(db::AppDatabase& database, bool deferred_only,
                                                          bool unviewed_only, std::optional<std::size_t> excerpt_chars);

}  // namespace quillet::review_history
