// Marking inbox items viewed and dismissing them. The caller names each item by the id and revision it observed;
// the items are checked against a freshly built feed before anything changes. Runs on the caller's connection
// inside the caller's transaction, which commits only after the call succeeded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"
#include "panel_notifications/feed.h"
#include "panel_notifications/inbox_types.h"

namespace quillet::panel_notifications {

enum class InboxAction { mark_viewed, dismiss };

// The feed's items named by `observed`, in request order. INVALID_ARGUMENT "Select at least one observed inbox
// item" for none; REVISION_CONFLICT "Inbox item changed or was repeated; reread before retrying" for an id the
// feed lacks or one named twice; REVISION_CONFLICT "Notification or owner changed; reread before retrying" for
// another revision. The feed's own errors pass through.
core::Result<std::vector<InboxFeedItem>> resolve_observed_inbox_items(
    core::Connection& c, const std::vector<NotificationPrecondition>& observed, std::int64_t now_ms);

// Marks the items viewed or dismisses them. Viewing stamps viewed_at once on every row (a derived quick-recording
// row becomes a stored one) and marks memo and draft items' memos viewed; dismissing deletes memo rows, stamps
// the other rows dismissed and discards the unfinished quick recording of a draft item. An item with a report
// marks the report viewed. The result holds `operation_id`, status "committed", the affected ids in request order
// and the deleted memos in ascending order.
core::Result<NotificationMutationResult> apply_inbox_mutation(core::Connection& c, InboxAction action,
                                                              const std::vector<NotificationPrecondition>& observed,
                                                              std::string_view operation_id, std::int64_t now_ms);
core::Result<NotificationMutationResult> apply_inbox_mutation(core::Connection& c, InboxAction action,
                                                              const std::vector<NotificationPrecondition>& observed,
                                                              std::string_view operation_id);

// Marks the report viewed and stamps viewed_at on its rows that have none, dismissed or not.
core::Result<void> mark_agent_report_viewed(core::Connection& c, std::string_view report_id);

// The result as a JSON value (keys in ascending order).
nlohmann::json write_notification_mutation_result(const NotificationMutationResult& result);
// Reads a result back: an object with exactly its four keys, or an array of the four values in declaration order.
core::Result<NotificationMutationResult> decode_notification_mutation_result(const nlohmann::json& value);

// The memos a dismissal of `observed` touches: the memos of its draft items and the memos joined to them by
// selection connections, ascending, each once.
core::Result<std::vector<std::string>> affected_memos_for_dismissal(
    core::Connection& c, const std::vector<NotificationPrecondition>& observed, std::int64_t now_ms);

}  // namespace quillet::panel_notifications
