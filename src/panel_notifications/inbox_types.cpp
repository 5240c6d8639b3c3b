#include "panel_notifications/inbox_types.h"

#include "core/json/codec_io.h"

namespace quillet::panel_notifications {

namespace json = core::json;

const json::UnitEnumSpec& describe(const NotificationKind*) {
  static const auto spec = json::unit_enum<NotificationKind>("NotificationKind", {"memo", "draft", "reminder", "agent"});
  return spec;
}

const json::RecordSpec& describe(const NotificationListRequest*) {
  using R = NotificationListRequest;
  static const auto spec = json::record<R>("NotificationListRequest", json::closed)
                               .field<&R::kind>("kind")
                               .field<&R::memo_id>("memo_id")
                               .field<&R::unread_only>("unread_only")
                               .field<&R::limit>("limit")
                               .field<&R::cursor>("cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const NotificationCursor*) {
  using R = NotificationCursor;
  static const auto spec = json::record<R>("Cursor", json::closed)
                               .field<&R::query>("query")
                               .field<&R::snapshot>("snapshot")
                               .field<&R::offset>("offset")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ReviewDraftCursor*) {
  using R = ReviewDraftCursor;
  static const auto spec = json::record<R>("ReviewDraftCursor", json::closed)
                               .field<&R::created_at>("created_at")
                               .field<&R::memo_id>("memo_id")
                               .build();
  return spec;
}

}  // namespace quillet::panel_notifications

namespace quillet::panel_notifications {

namespace json = core::json;

const json::UnitEnumSpec& describe(const InboxOwnerLifecycle*) {
  static const auto spec = json::unit_enum<InboxOwnerLifecycle>("InboxOwnerLifecycle", {"draft", "saved"});
  return spec;
}

const json::RecordSpec& describe(const NotificationSnapshot*) {
  using R = NotificationSnapshot;
  static const auto spec = json::record<R>("NotificationSnapshot", json::closed)
                               .field<&R::notification_id>("notification_id")
                               .field<&R::revision>("revision")
                               .field<&R::kind>("kind")
                               .field<&R::memo_id>("memo_id")
                               .field<&R::plan_id>("plan_id")
                               .field<&R::report_id>("report_id")
                               .field<&R::instance_date>("instance_date")
                               .field<&R::created_at>("created_at")
                               .field<&R::unread>("unread")
                               .field<&R::title>("title")
                               .field<&R::lifecycle>("lifecycle")
                               .field<&R::source>("source")
                               .field<&R::error_message>("error_message")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const NotificationPage*) {
  using R = NotificationPage;
  static const auto spec = json::record<R>("NotificationPage", json::closed)
                               .field<&R::items>("items")
                               .field<&R::next_cursor>("next_cursor")
                               .build();
  return spec;
}

}  // namespace quillet::panel_notifications
