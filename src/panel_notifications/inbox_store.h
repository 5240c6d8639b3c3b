// The inbox table `panel_notifications`: the writes that raise and merge its rows and the maintenance that keeps
// it small.
//
// Row kinds by the prefix of the id: "memo-panel:" + memo id (a memo finished processing), "agent-panel:" +
// report id (an agent run reported), "reminder-panel:" + reminder identity (a reminder occurrence fell due), and
// rows of failed scheduled runs. The maintenance removes rows older than 72 hours, plan rows whose occurrence no
// longer exists, rows of vanished memos and the oldest memo rows beyond 300, and deletes quick recordings that
// were never finished or that outlived the window.
//
// None of these opens a transaction: outside the caller's transaction each statement commits by itself. The
// callers hold the database lock for the whole call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "panel_notifications/upsert.h"

namespace quillet::db {
class AppDatabase;
}

namespace quillet::panel_notifications {

// Memo rows beyond this many (outside unfinished quick recordings) are removed, oldest first.
inline constexpr std::int64_t kMemoRowCap = 300;

// Writes or merges the row (merge_panel_notification_row), then runs the maintenance
// (prune_panel_notifications); the maintenance's count is dropped and its error returned although the row was
// written. A failing write skips the maintenance.
core::Result<void> upsert_inbox_row(core::Connection& c, const PanelNotificationRow& row);

// The memo row "memo-panel:" + memo id raised at `created_at`; it arrives unread when the source type is exactly
// "agent" or "file", otherwise already viewed at `created_at`.
core::Result<void> upsert_memo_inbox_row(core::Connection& c, std::string_view memo_id, std::string_view created_at,
                                         const std::optional<std::string>& source_type);
// The same inside one storage pass of its own (db::AppDatabase::with_storage).
core::Result<void> upsert_memo_inbox_row_locked(db::AppDatabase& database, std::string_view memo_id,
                                                std::string_view created_at,
                                                const std::optional<std::string>& source_type);
core::Result<void> upsert_memo_inbox_row_locked(std::string_view memo_id, std::string_view created_at,
                                                const std::optional<std::string>& source_type);

// Runs the maintenance at `now_ms` and returns the number of memos it deleted. A failing step ends it with the
// steps before it left in place; each memo deletion runs in a savepoint of its own, and a failed one is undone
// and skipped without counting.
core::Result<std::int64_t> run_inbox_maintenance(core::Connection& c, std::int64_t now_ms);
core::Result<std::int64_t> run_inbox_maintenance(core::Connection& c);

// Deletes the memo named by `key` (a memo id, or else a pipeline session id) when it is an unfinished quick
// recording (is_fast_record set, memo_completed_at null or blank) and returns its id; none otherwise.
core::Result<std::optional<std::string>> discard_unfinished_quick_recording(core::Connection& c, std::string_view key);
// The same for a memo id only: a pipeline session id never matches.
core::Result<std::optional<std::string>> discard_unfinished_quick_recording_by_id(core::Connection& c,
                                                                                   std::string_view memo_id);

}  // namespace quillet::panel_notifications
