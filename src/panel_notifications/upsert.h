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
// row carries them. Runs in autocommit mode on the locked connection, then the inbox housekeeping; a failing
// statement is returned and the housekeeping does not run.
core::Result<void> upsert_panel_notification_row(core::Connection& connection, PanelNotificationRow row);

// The inbox housekeeping after a write, on the locked connection.
core::Result<void> prune_panel_notifications(core::Connection& connection);

// Stores the row through the storage gate of the process-wide database: the document store must be ready, the
// database open, a pending document commit is replayed first and the dirty documents are committed after the
// write (an error of that commit replaces the write's outcome). Blocks until done; logs nothing.
core::Result<void> upsert_panel_notification(PanelNotificationRow row);
// The same on a given database.
core::Result<void> upsert_panel_notification(db::AppDatabase& database, PanelNotificationRow row);

}  // namespace quillet::panel_notifications
