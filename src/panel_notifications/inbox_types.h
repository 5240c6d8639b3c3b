// The request, result and cursor records of the inbox's commands and pages, declared once for the codec layer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "application_api_types/core_types/contract_refs.h"
#include "application_api_types/notifications/notifications.h"
#include "core/json/codec.h"
#include "panel_notifications/upsert.h"

namespace quillet::panel_notifications {

// The precondition of one inbox item, the mutation request and its result are the application API's records.
using application_api_types::NotificationMutationRequest;
using application_api_types::NotificationPrecondition;

// The result of a batch write; its ids are in request order, the deleted drafts ascending, the status
// "committed".
using application_api_types::NotificationMutationResult;

// The kinds of inbox item, in the order of InboxItemKind.
enum class NotificationKind { memo, draft, reminder, agent };
const core::json::UnitEnumSpec& describe(const NotificationKind*);

struct NotificationListRequest {
  std::optional<NotificationKind> kind;
  std::optional<std::string> memo_id;
  std::optional<bool> unread_only;
  std::optional<std::uint64_t> limit;
  std::optional<std::string> cursor;
};
const core::json::RecordSpec& describe(const NotificationListRequest*);

// The position of the next notification page: digests of the query and of the matching list, and an offset.
struct NotificationCursor {
  std::string query;
  std::string snapshot;
  std::uint64_t offset = 0;
};
const core::json::RecordSpec& describe(const NotificationCursor*);

// The position after which the next review-draft page starts.
struct ReviewDraftCursor {
  std::string created_at;
  std::string memo_id;
};
const core::json::RecordSpec& describe(const ReviewDraftCursor*);

}  // namespace quillet::panel_notifications

namespace quillet::panel_notifications {

const core::json::UnitEnumSpec& describe(const InboxOwnerLifecycle*);

// One listed inbox item of a notification page, copied from its feed item.
struct NotificationSnapshot {
  std::string notification_id;
  std::string revision;
  NotificationKind kind = NotificationKind::memo;
  std::string memo_id;
  std::optional<std::string> plan_id;
  std::optional<std::string> report_id;
  std::optional<std::string> instance_date;
  std::string created_at;
  bool unread = false;
  std::string title;
  InboxOwnerLifecycle lifecycle = InboxOwnerLifecycle::saved;
  std::string source;
  std::optional<std::string> error_message;
};
const core::json::RecordSpec& describe(const NotificationSnapshot*);

struct NotificationPage {
  std::vector<NotificationSnapshot> items;
  std::optional<std::string> next_cursor;
};
const core::json::RecordSpec& describe(const NotificationPage*);

}  // namespace quillet::panel_notifications
