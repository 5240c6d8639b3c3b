// Records of the in-app inbox operations: the live inbox items, their pages, and the requests to read, list, mark
// read and dismiss them. The batch write's request and the observed item it names (NotificationMutationRequest,
// NotificationPrecondition) live with the shared contract references, which the list-selection rows also use.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "application_api_types/core_types/contract_refs.h"
#include "application_api_types/core_types/memo_snapshot.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// What an inbox item is about.
enum class NotificationKind { Memo, Draft, Reminder, Agent };
const core::json::UnitEnumSpec& describe(const NotificationKind*);

// One live inbox item. The optional fields are always written, as null when none.
struct NotificationSnapshot {
  std::string notification_id;
  std::string revision;  // passed back as `expected_revision`
  NotificationKind kind = NotificationKind::Memo;
  std::string memo_id;
  std::optional<std::string> plan_id;        // the reminder plan of a reminder item
  std::optional<std::string> report_id;      // the agent report of an agent item
  std::optional<std::string> instance_date;  // the plan occurrence of a reminder item
  std::string created_at;
  bool unread = false;
  std::string title;
  Lifecycle lifecycle = Lifecycle::Saved;
  std::string source;
  std::optional<std::string> error_message;
  bool operator==(const NotificationSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const NotificationSnapshot*);

// One page of notifications.list; `next_cursor` is null on the last page.
struct NotificationPage {
  std::vector<NotificationSnapshot> items;
  std::optional<std::string> next_cursor;
  bool operator==(const NotificationPage&) const = default;
};
const core::json::RecordSpec& describe(const NotificationPage*);

// The arguments of notifications.get.
struct NotificationGetRequest {
  std::string notification_id;
  std::optional<std::string> expected_revision;
  bool operator==(const NotificationGetRequest&) const = default;
};
const core::json::RecordSpec& describe(const NotificationGetRequest*);

// The arguments of notifications.list. The inbox, not this record, bounds `limit` and gives its default.
struct NotificationListRequest {
  std::optional<NotificationKind> kind;
  std::optional<std::string> memo_id;
  bool unread_only = false;
  std::optional<core::json::Size> limit;
  std::optional<std::string> cursor;
  bool operator==(const NotificationListRequest&) const = default;
};
const core::json::RecordSpec& describe(const NotificationListRequest*);

// The answer of notifications.mark_read and notifications.dismiss.
struct NotificationMutationResult {
  std::string operation_id;
  std::vector<std::string> affected_notification_ids;
  std::vector<std::string> deleted_memo_ids;  // review drafts a dismissal deleted
  std::string status;
  bool operator==(const NotificationMutationResult&) const = default;
};
const core::json::RecordSpec& describe(const NotificationMutationResult*);

}  // namespace quillet::application_api_types
