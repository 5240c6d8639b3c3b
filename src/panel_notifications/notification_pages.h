// The application API's notification pages: the live inbox feed filtered by kind, memo and unread state, in pages
// bound to the exact filtered list. A cursor carries digests of the query and of every matching item, so any
// change between two pages makes the next one fail and the caller starts again.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/api_error.h"
#include "core/error.h"
#include "panel_notifications/inbox_types.h"

namespace quillet::core {
class Connection;
}
namespace quillet::db {
class AppDatabase;
}

namespace quillet::panel_notifications {

inline constexpr std::uint64_t kDefaultNotificationLimit = 50;
inline constexpr std::size_t kMaxNotificationCursorBytes = 4096;

// The page at `now_ms` from the cached feed. INVALID_ARGUMENT "Notification page limit must be between 1 and 200"
// and "Invalid notification cursor" (longer than 4096 bytes, not unpadded base64url, or no cursor record);
// REVISION_CONFLICT "Notification page changed; restart pagination" when the cursor was made for another query or
// list, or points past the list. The feed's errors pass through.
core::Result<NotificationPage> build_notification_page(core::Connection& c, const NotificationListRequest& request,
                                                       std::int64_t now_ms);

// sha256_hex of the compact JSON [kind or null, memo id or null, unread_only, limit after its default].
std::string notification_query_digest(const NotificationListRequest& request, std::uint64_t limit);
// sha256_hex of the compact JSON array of the matching snapshots, each with its keys in declaration order.
std::string notification_snapshot_digest(const std::vector<NotificationSnapshot>& matching);

// {"items": [...], "next_cursor": text or null}, each item with its thirteen keys.
nlohmann::json notification_page_to_json(const NotificationPage& page);

// The arguments of notifications.list as the request; a mismatch is INVALID_ARGUMENT "Arguments do not match the
// operation schema" with the decoder's message and path.
std::expected<NotificationListRequest, core::ApiError> read_notification_list_request(const nlohmann::json& args);

// "notifications.list" in one storage pass of `database`: reads the arguments, builds the page, returns its JSON.
core::Result<nlohmann::json> read_notifications_list(db::AppDatabase& database, const nlohmann::json& args,
                                                     std::int64_t now_ms);

}  // namespace quillet::panel_notifications
