#include "application_api_types/notifications/notifications.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kNotificationsModule = "notifications";
}

const json::UnitEnumSpec& describe(const NotificationKind*) {
  static const auto spec = json::unit_enum<NotificationKind>("NotificationKind", {"memo", "draft", "reminder", "agent"})
                               .api_module(kNotificationsModule);
  return spec;
}

const json::RecordSpec& describe(const NotificationSnapshot*) {
  using S = NotificationSnapshot;
  static const auto spec = json::record<S>("NotificationSnapshot", json::closed)
                               .api_module(kNotificationsModule)
                               .field<&S::notification_id>("notification_id")
                               .field<&S::revision>("revision")
                               .field<&S::kind>("kind")
                               .field<&S::memo_id>("memo_id")
                               .field<&S::plan_id>("plan_id")
                               .field<&S::report_id>("report_id")
                               .field<&S::instance_date>("instance_date")
                               .field<&S::created_at>("created_at")
                               .field<&S::unread>("unread")
                               .field<&S::title>("title")
                               .field<&S::lifecycle>("lifecycle")
                               .field<&S::source>("source")
                               .field<&S::error_message>("error_message")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const NotificationPage*) {
  static const auto spec = json::record<NotificationPage>("NotificationPage", json::closed)
                               .api_module(kNotificationsModule)
                               .field<&NotificationPage::items>("items")
                               .field<&NotificationPage::next_cursor>("next_cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const NotificationGetRequest*) {
  static const auto spec = json::record<NotificationGetRequest>("NotificationGetRequest", json::closed)
                               .api_module(kNotificationsModule)
                               .field<&NotificationGetRequest::notification_id>("notification_id")
                               .field<&NotificationGetRequest::expected_revision>("expected_revision")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const NotificationListRequest*) {
  using R = NotificationListRequest;
  static const auto spec = json::record<R>("NotificationListRequest", json::closed)
                               .api_module(kNotificationsModule)
                               .field<&R::kind>("kind")
                               .field<&R::memo_id>("memo_id")
                               .field<&R::unread_only>("unread_only", json::defaulted)
                               .field<&R::limit>("limit")
                               .field<&R::cursor>("cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const NotificationMutationResult*) {
  using R = NotificationMutationResult;
  static const auto spec = json::record<R>("NotificationMutationResult", json::closed)
                               .api_module(kNotificationsModule)
                               .field<&R::operation_id>("operation_id")
                               .field<&R::affected_notification_ids>("affected_notification_ids")
                               .field<&R::deleted_memo_ids>("deleted_memo_ids")
                               .field<&R::status>("status")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
