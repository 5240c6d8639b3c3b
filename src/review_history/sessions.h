// The listing of the memo sessions kept in the database. The in-memory registry of the sessions that run is
// session_registry.h.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"

namespace quillet::db {
class AppDatabase;
}

namespace quillet::review_history {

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
