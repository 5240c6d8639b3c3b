#include "panel_notifications/upsert.h"

#include <utility>

#include "db/db.h"
#include "panel_notifications/inbox_store.h"

namespace quillet::panel_notifications {

namespace {

constexpr const char* kUpsertSql =
    "INSERT INTO panel_notifications (id, memo_id, plan_id, report_id, instance_date, created_at, viewed_at, "
    "failed_at, error_message) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) ON CONFLICT(id) DO UPDATE SET "
    "created_at=max(panel_notifications.created_at,excluded.created_at), "
    "viewed_at=COALESCE(panel_notifications.viewed_at,excluded.viewed_at), "
    "failed_at=COALESCE(excluded.failed_at,panel_notifications.failed_at), "
    "error_message=COALESCE(excluded.error_message,panel_notifications.error_message)";

}  // namespace

std::string_view lifecycle_name(InboxOwnerLifecycle lifecycle) {
  return lifecycle == InboxOwnerLifecycle::draft ? "draft" : "saved";
}

core::Result<void> merge_panel_notification_row(core::Connection& connection, const PanelNotificationRow& row) {
  core::Statement statement = QUILLET_TRY(connection.prepare(kUpsertSql));
  QUILLET_TRY(statement.bind_all(row.id, row.memo_id, row.plan_id, row.report_id, row.instance_date, row.created_at,
                                 row.viewed_at, row.failed_at, row.error_message));
  QUILLET_TRY(statement.step());
  return {};
}

core::Result<void> upsert_panel_notification_row(core::Connection& connection, PanelNotificationRow row) {
  return upsert_inbox_row(connection, row);
}

core::Result<void> prune_panel_notifications(core::Connection& connection) {
  QUILLET_TRY(run_inbox_maintenance(connection));
  return {};
}

core::Result<void> upsert_panel_notification(db::AppDatabase& database, PanelNotificationRow row) {
  return database.with_storage(
      [&row](core::Connection& connection) { return upsert_panel_notification_row(connection, std::move(row)); });
}

core::Result<void> upsert_panel_notification(PanelNotificationRow row) {
  return upsert_panel_notification(db::app_database(), std::move(row));
}

}  // namespace quillet::panel_notifications
