#include "panel_notifications/notification_pages.h"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/api_args.h"
#include "core/crypto.h"
#include "core/json/codec_io.h"
#include "core/json/write.h"
#include "core/text.h"
#include "db/db.h"
#include "panel_notifications/feed.h"
#include "panel_notifications/list_commands.h"

namespace quillet::panel_notifications {

namespace {

// The inbox's kinds and owner lifecycles stand in the order of the API's values.
NotificationSnapshot snapshot_of(const InboxFeedItem& item) {
  return NotificationSnapshot{item.notification_id,
                              item.revision,
                              static_cast<NotificationKind>(item.kind),
                              item.memo_id,
                              item.plan_id,
                              item.report_id,
                              item.instance_date,
                              item.created_at,
                              item.unread,
                              item.title,
                              static_cast<application_api_types::Lifecycle>(item.lifecycle),
                              item.source,
                              item.error_message};
}

}  // namespace

std::string notification_query_digest(const NotificationListRequest& request, std::uint64_t limit) {
  core::json::TextWriter w;
  w.begin_array();
  if (request.kind) {
    w.string(kind_name(static_cast<InboxItemKind>(*request.kind)));
  } else {
    w.null();
  }
  if (request.memo_id) {
    w.string(*request.memo_id);
  } else {
    w.null();
  }
  w.boolean(request.unread_only);
  w.number(limit);
  w.end_array();
  return core::sha256_hex(w.text());
}

std::string notification_snapshot_digest(const std::vector<NotificationSnapshot>& matching) {
  std::string text = "[";
  for (std::size_t i = 0; i < matching.size(); ++i) {
    if (i > 0) text += ',';
    text += core::json::to_text(matching[i]);
  }
  text += ']';
  return core::sha256_hex(text);
}

namespace {

core::Result<NotificationCursor> read_cursor(const std::string& text) {
  auto invalid = [] { return core::api_failure(core::ErrorCode::InvalidArgument, "Invalid notification cursor"); };
  if (text.size() > kMaxNotificationCursorBytes) return invalid();
  auto bytes = core::base64url_decode(text);
  if (!bytes) return invalid();
  auto cursor = core::json::decode_text<NotificationCursor>(*bytes);
  if (!cursor) return invalid();
  return std::move(*cursor);
}

}  // namespace

core::Result<NotificationPage> build_notification_page(core::Connection& c, const NotificationListRequest& request,
                                                       std::int64_t now_ms) {
  const std::uint64_t limit = request.limit.value_or(kDefaultNotificationLimit);
  if (limit == 0 || limit > kMaxPageLimit) {
    return core::api_failure(core::ErrorCode::InvalidArgument, "Notification page limit must be between 1 and 200");
  }
  auto feed = QUILLET_TRY(cached_inbox_snapshot(c, now_ms));
  std::vector<NotificationSnapshot> kept;
  for (const InboxFeedItem& item : *feed) {
    if (request.kind && static_cast<InboxItemKind>(*request.kind) != item.kind) continue;
    if (request.memo_id && *request.memo_id != item.memo_id) continue;
    if (request.unread_only && !item.unread) continue;
    kept.push_back(snapshot_of(item));
  }
  const std::string query = notification_query_digest(request, limit);
  const std::string snapshot = notification_snapshot_digest(kept);
  std::uint64_t offset = 0;
  if (request.cursor) {
    NotificationCursor cursor = QUILLET_TRY(read_cursor(*request.cursor));
    if (cursor.query != query || cursor.snapshot != snapshot || cursor.offset > kept.size()) {
      return core::api_failure(core::ErrorCode::RevisionConflict, "Notification page changed; restart pagination");
    }
    offset = cursor.offset;
  }
  const std::uint64_t count = kept.size();
  const std::uint64_t end = std::min(offset + limit, count);
  NotificationPage page;
  if (offset + limit < count) {
    page.next_cursor = core::base64url_encode(core::json::to_text(NotificationCursor{query, snapshot, offset + limit}));
  }
  page.items.assign(kept.begin() + static_cast<std::ptrdiff_t>(offset), kept.begin() + static_cast<std::ptrdiff_t>(end));
  return page;
}

nlohmann::json notification_page_to_json(const NotificationPage& page) { return core::json::to_value(page); }

std::expected<NotificationListRequest, core::ApiError> read_notification_list_request(const nlohmann::json& args) {
  return core::decode_arguments<NotificationListRequest>(args);
}

core::Result<nlohmann::json> read_notifications_list(db::AppDatabase& database, const nlohmann::json& args,
                                                     std::int64_t now_ms) {
  return database.with_storage([&](core::Connection& c) -> core::Result<nlohmann::json> {
    auto request = read_notification_list_request(args);
    if (!request) return core::fail(core::into_error(std::move(request).error()));
    return notification_page_to_json(QUILLET_TRY(build_notification_page(c, *request, now_ms)));
  });
}

}  // namespace quillet::panel_notifications
