#include "panel_notifications/inbox_store.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "core/log.h"
#include "core/sqlite.h"
#include "core/text.h"
#include "db/db.h"
#include "panel_notifications/inbox_time.h"
#include "panel_notifications/plans.h"
#include "panel_notifications/services.h"
#include "panel_notifications/statements.h"

namespace quillet::panel_notifications {

namespace {

using core::Connection;
using core::Result;

constexpr const char* kFallbackCutoff = "1970-01-01T00:00:00Z";

constexpr const char* kExpiringMemoRowsSql =
    "SELECT memo_id FROM panel_notifications\n"
    "             WHERE created_at < ?1 AND id LIKE 'memo-panel:%'";
constexpr const char* kExpireRowsSql = "DELETE FROM panel_notifications WHERE created_at < ?1";
constexpr const char* kStalePlanRowsSql = R"sql(DELETE FROM panel_notifications
         WHERE report_id IS NULL
           AND plan_id IS NOT NULL
           AND (
             NOT EXISTS (
               SELECT 1 FROM memo_plans p
               WHERE p.id = panel_notifications.plan_id
             )
             OR EXISTS (
               SELECT 1
               FROM memo_plans p
               LEFT JOIN memo_plan_recurrence r ON r.plan_id = p.id
               WHERE p.id = panel_notifications.plan_id
                 AND (
                     p.due_date IS NULL
                     OR (
                         r.plan_id IS NULL
                         AND panel_notifications.instance_date IS NOT NULL
                         AND TRIM(panel_notifications.instance_date) != ''
                         AND SUBSTR(p.due_date, 1, 10) != TRIM(panel_notifications.instance_date)
                     )
                 )
             )
           ))sql";
constexpr const char* kOccurrenceRowsSql = R"sql(SELECT id, plan_id, instance_date
             FROM panel_notifications
             WHERE report_id IS NULL
               AND plan_id IS NOT NULL
               AND instance_date IS NOT NULL
               AND TRIM(instance_date) != '')sql";
constexpr const char* kDeleteRowSql = "DELETE FROM panel_notifications WHERE id = ?1";
// Quick recordings without plans whose completion time, or creation time while unfinished, lies before the
// cut-off. A completion time of only spaces is unfinished like an empty one.
constexpr const char* kAgedQuickRecordingsSql = R"sql(SELECT id FROM memos
             WHERE NOT EXISTS (
                       SELECT 1 FROM memo_plans p WHERE p.owner_memo_id = memos.id
                   )
               AND is_fast_record = 1
               AND COALESCE(NULLIF(TRIM(memo_completed_at), ''), created_at) < ?1)sql";
constexpr const char* kVanishedMemoRowsSql = R"sql(DELETE FROM panel_notifications
         WHERE id LIKE 'memo-panel:%'
           AND memo_id NOT IN (SELECT id FROM memos))sql";
constexpr const char* kCountCappedRowsSql =
    "SELECT COUNT(*) FROM panel_notifications p WHERE id LIKE 'memo-panel:%' AND NOT EXISTS(SELECT 1 FROM memos m "
    "WHERE m.id=p.memo_id AND m.is_fast_record<>0 AND TRIM(COALESCE(m.memo_completed_at,''))='')";
constexpr const char* kDeleteOldestRowsSql = R"sql(DELETE FROM panel_notifications WHERE id IN (
                SELECT p.id FROM panel_notifications p
                WHERE id LIKE 'memo-panel:%' AND NOT EXISTS(SELECT 1 FROM memos m WHERE m.id=p.memo_id AND m.is_fast_record<>0 AND TRIM(COALESCE(m.memo_completed_at,''))='')
                ORDER BY created_at ASC
                LIMIT ?1
             ))sql";

struct OccurrenceRow {
  std::string id;
  std::string plan_id;
  std::string instance_date;
};

Result<void> drop_vanished_occurrences(Connection& c) {
  core::Statement statement = QUILLET_TRY(c.prepare(kOccurrenceRowsSql));
  std::vector<OccurrenceRow> rows;
  QUILLET_TRY(statement.for_each_row([&](const core::Statement& row) -> Result<void> {
    rows.push_back(OccurrenceRow{QUILLET_TRY(row.read<std::string>(0)), QUILLET_TRY(row.read<std::string>(1)),
                                 QUILLET_TRY(row.read<std::string>(2))});
    return {};
  }));
  for (const OccurrenceRow& row : rows) {
    std::optional<StoredPlan> plan = QUILLET_TRY(load_memo_plan(c, row.plan_id));
    if (!plan) continue;
    std::vector<std::string> dates = plan_occurrence_dates(*plan, row.instance_date, row.instance_date);
    if (std::find(dates.begin(), dates.end(), row.instance_date) == dates.end()) {
      QUILLET_TRY(run_statement(c, kDeleteRowSql, row.id));
    }
  }
  return {};
}

// Runs `deletion` inside a savepoint: a failure rolls back what it did.
template <class F>
auto in_savepoint(Connection& c, F&& deletion) -> decltype(deletion()) {
  core::Savepoint savepoint = QUILLET_TRY(core::Savepoint::begin(c, "inbox_memo_deletion"));
  auto outcome = QUILLET_TRY(deletion());
  QUILLET_TRY(savepoint.release());
  return outcome;
}

// Deletes the aged quick recordings one by one through the memo deletion; returns how many were deleted. A
// failing selection deletes nothing.
std::int64_t delete_aged_quick_recordings(Connection& c, const std::string& cutoff) {
  auto ids = first_text_column(c, kAgedQuickRecordingsSql, cutoff);
  if (!ids) {
    QUILLET_LOG_WARN("quillet::panel_notifications", "Listing aged quick recordings failed: {}",
                     ids.error().message());
    return 0;
  }
  std::int64_t deleted = 0;
  for (const std::string& id : *ids) {
    auto done = in_savepoint(c, [&]() -> Result<bool> {
      QUILLET_TRY(delete_memo_with_attachments(c, id));
      return true;
    });
    if (done) {
      ++deleted;
    } else {
      QUILLET_LOG_WARN("quillet::panel_notifications", "Deleting an aged quick recording failed: {}",
                       done.error().message())
          .field("memo_id", id);
    }
  }
  return deleted;
}

Result<std::optional<std::string>> discard_found(Connection& c, const char* by_id_sql, const char* by_session_sql,
                                                 std::string_view key) {
  auto find = [&](const char* sql) -> Result<std::optional<std::pair<std::string, bool>>> {
    core::Statement statement = QUILLET_TRY(c.prepare(sql));
    QUILLET_TRY(statement.bind_all(key));
    if (QUILLET_TRY(statement.step()) != core::Step::row) return std::optional<std::pair<std::string, bool>>();
    std::string id = QUILLET_TRY(statement.read<std::string>(0));
    bool fast = QUILLET_TRY(statement.read<std::optional<std::int64_t>>(1)).value_or(0) != 0;
    auto completed = QUILLET_TRY(statement.read<std::optional<std::string>>(2));
    bool unfinished = fast && (!completed || core::is_blank(*completed));
    return std::optional<std::pair<std::string, bool>>(std::pair(std::move(id), unfinished));
  };
  auto found = QUILLET_TRY(find(by_id_sql));
  if (!found && by_session_sql) found = QUILLET_TRY(find(by_session_sql));
  if (!found || !found->second) return std::optional<std::string>();
  QUILLET_TRY(delete_memo_with_attachments(c, found->first));
  return std::optional<std::string>(found->first);
}

constexpr const char* kMemoByIdSql = "SELECT id, is_fast_record, memo_completed_at FROM memos WHERE id = ?1";
constexpr const char* kMemoBySessionSql =
    "SELECT id, is_fast_record, memo_completed_at FROM memos WHERE pipeline_session_id = ?1 LIMIT 1";

}  // namespace

core::Result<void> upsert_inbox_row(Connection& c, const PanelNotificationRow& row) {
  QUILLET_TRY(merge_panel_notification_row(c, row));
  return prune_panel_notifications(c);
}

core::Result<void> upsert_memo_inbox_row(Connection& c, std::string_view memo_id, std::string_view created_at,
                                         const std::optional<std::string>& source_type) {
  PanelNotificationRow row;
  row.id = core::concat({kMemoRowPrefix, memo_id});
  row.memo_id = std::string(memo_id);
  row.created_at = std::string(created_at);
  bool arrives_unread = source_type && (*source_type == "agent" || *source_type == "file");
  if (!arrives_unread) row.viewed_at = row.created_at;
  return upsert_inbox_row(c, row);
}

core::Result<void> upsert_memo_inbox_row_locked(db::AppDatabase& database, std::string_view memo_id,
                                                std::string_view created_at,
                                                const std::optional<std::string>& source_type) {
  return database.with_storage(
      [&](Connection& c) { return upsert_memo_inbox_row(c, memo_id, created_at, source_type); });
}

core::Result<void> upsert_memo_inbox_row_locked(std::string_view memo_id, std::string_view created_at,
                                                const std::optional<std::string>& source_type) {
  return upsert_memo_inbox_row_locked(db::app_database(), memo_id, created_at, source_type);
}

core::Result<std::int64_t> run_inbox_maintenance(Connection& c, std::int64_t now_ms) {
  std::optional<std::string> formed =
      now_ms >= std::numeric_limits<std::int64_t>::min() + kInboxWindowMs ? format_inbox_time(now_ms - kInboxWindowMs)
                                                                          : std::nullopt;
  const std::string cutoff = formed ? *formed : std::string(kFallbackCutoff);

  std::vector<std::string> expiring = QUILLET_TRY(first_text_column(c, kExpiringMemoRowsSql, cutoff));
  QUILLET_TRY(run_statement(c, kExpireRowsSql, cutoff));
  QUILLET_TRY(run_statement(c, kStalePlanRowsSql));
  QUILLET_TRY(drop_vanished_occurrences(c));

  std::int64_t deleted = 0;
  for (const std::string& memo_id : expiring) {
    auto discarded =
        in_savepoint(c, [&] { return discard_unfinished_quick_recording_by_id(c, memo_id); });
    if (!discarded) {
      QUILLET_LOG_WARN("quillet::panel_notifications", "Discarding an expired quick recording failed: {}",
                       discarded.error().message())
          .field("memo_id", memo_id);
    } else if (*discarded) {
      ++deleted;
    }
  }
  deleted += delete_aged_quick_recordings(c, cutoff);

  QUILLET_TRY(run_statement(c, kVanishedMemoRowsSql));
  core::Statement count_statement = QUILLET_TRY(c.prepare(kCountCappedRowsSql));
  std::int64_t count = QUILLET_TRY(count_statement.query_one([](const core::Statement& s) {
                         return s.column_int64(0);
                       })).value_or(0);
  if (count > kMemoRowCap) {
    QUILLET_TRY(run_statement(c, kDeleteOldestRowsSql, count - kMemoRowCap));
    QUILLET_TRY(run_statement(c, kVanishedMemoRowsSql));
  }
  return deleted;
}

core::Result<std::int64_t> run_inbox_maintenance(Connection& c) { return run_inbox_maintenance(c, inbox_now_ms()); }

core::Result<std::optional<std::string>> discard_unfinished_quick_recording(Connection& c, std::string_view key) {
  return discard_found(c, kMemoByIdSql, kMemoBySessionSql, key);
}

core::Result<std::optional<std::string>> discard_unfinished_quick_recording_by_id(Connection& c,
                                                                                   std::string_view memo_id) {
  return discard_found(c, kMemoByIdSql, nullptr, memo_id);
}

}  // namespace quillet::panel_notifications
