// Storing one entry of the in-app notification inbox, a row of `panel_notifications`, from code that runs
// outside any command (the reminder thread).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/sqlite.h"

namespace quillet::db {
class AppDatabase;
}

namespace quillet::panel_notifications {

// Whether the memo that owns an inbox item is a fresh unfinished quick recording (draft) or not (saved).
enum class InboxOwnerLifecycle { draft, saved };
// "draft" or "saved".
std::string_view lifecycle_name(InboxOwnerLifecycle lifecycle);

// One inbox row, in the order of the statement's parameters ?1 to ?9; absent optional fields are NULL.
// `dismissed_at` is not part of it: an upsert never writes it. The last three fields name the inbox item the row
// belongs to when a command hands the row to the front end; they are never stored.
struct PanelNotificationRow {
  std::string id;  // the entry's identity and the conflict key
  std::string memo_id;
  std::optional<std::string> plan_id;
  std::optional<std::string> report_id;
  std::optional<std::string> instance_date;
  std::string created_at;
  std::optional<std::string> viewed_at;
  std::optional<std::string> failed_at;
  std::optional<std::string> error_message;
  std::optional<std::string> inbox_item_id;
  std::optional<std::string> repository_revision;
  std::optional<InboxOwnerLifecycle> owner_lifecycle;
  bool operator==(const PanelNotificationRow&) const = default;
};

// Writes the row, or merges it into the stored row of its id, in autocommit mode or the caller's transaction.
core::Result<void> merge_panel_notification_row(core::Connection& connection, const PanelNotificationRow& row);

// Inserts the row, or for a stored id keeps memo_id, plan_id, report_id, instance_date and dismissed_at and
// sets created_at to the greater text, keeps a stored viewed_at, and takes failed_at and error_message when the
// row carries them. Runs in autocommit mode on the locked connection, then the inbox housekeeping
// (prune_panel_notifications), whose error is returned although the row stays written; a failing statement is
// returned and the housekeeping does not run. The housekeeping may remove the row just written, when it is
// already older than the inbox window or names a plan occurrence that does not exist.
core::Result<void> upsert_panel_notification_row(core::Connection& connection, PanelNotificationRow row);

// The inbox housekeeping after a write, on the locked connection: runs the inbox maintenance
// (run_inbox_maintenance), which removes expired rows, plan rows whose occurrence is gone, rows of vanished memos
// and memo rows beyond the cap, and deletes aged or abandoned quick recordings. Its error is returned (the steps
// done before it stay done); the number of memos it deleted is dropped.
core::Result<void> prune_panel_notifications(core::Connection& connection);

// Stores the row through the storage gate of the process-wide database: the document store must be ready, the
// database open, a pending document commit is replayed first, then the row is written and the housekeeping run
// (upsert_panel_notification_row), and the dirty documents are committed after that whatever its outcome (an
// error of that commit replaces the write's outcome). Blocks until done; logs no outcome of its own (the caller
// decides what an error means; only the housekeeping warns of the quick-recording deletions it skips).
core::Result<void> upsert_panel_notification(PanelNotificationRow row);
// The same on a given database.
core::Result<void> upsert_panel_notification(db::AppDatabase& database, PanelNotificationRow row);

}  // namespace quillet::panel_notifications
