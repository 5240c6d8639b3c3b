#include "review_history/sessions.h"

#include <string>

#include "db/db.h"

namespace quillet::review_history {

std::optional<SessionRecord> session_registry_get(const SessionRegistry& registry, std::string_view session_id) {
  std::lock_guard guard(registry.mutex_);
  auto found = registry.sessions_.find(std::string(session_id));
  if (found == registry.sessions_.end()) return std::nullopt;
  return found->second;
}

core::Result<std::vector<MemoSession>> list_memo_sessions(db::AppDatabase& database, bool deferred_only,
                                                          bool unviewed_only, std::optional<std::size_t> excerpt_chars) {
  (void)excerpt_chars;
  std::string sql =
      "SELECT id, pipeline_session_id, memo_completed_at, is_fast_record, source_type FROM memos "
      "WHERE pipeline_session_id IS NOT NULL";
  if (deferred_only) sql += " AND is_deferred = 1";
  if (unviewed_only) sql += " AND is_viewed = 0";
  sql += " ORDER BY COALESCE(memo_completed_at, created_at) DESC, id";
  return database.with_storage([&](core::Connection& c) -> core::Result<std::vector<MemoSession>> {
    auto select = QUILLET_TRY(c.prepare(sql));
    std::vector<MemoSession> sessions;
    QUILLET_TRY(select.for_each_row([&](const core::Statement& row) {
      MemoSession session;
      session.memo_id = row.column_text(0);
      session.session_id = row.column_text(1);
      if (!row.is_null(2)) session.completed_at = row.column_text(2);
      session.is_fast_record = row.column_int64(3) != 0;
      if (!row.is_null(4)) session.source_type = row.column_text(4);
      sessions.push_back(std::move(session));
    }));
    return sessions;
  });
}

}  // namespace quillet::review_history
