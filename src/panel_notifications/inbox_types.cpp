#include "panel_notifications/inbox_types.h"

#include "core/json/codec_io.h"

namespace quillet::panel_notifications {

namespace json = core::json;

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

}  // namespace quillet::panel_notifications
