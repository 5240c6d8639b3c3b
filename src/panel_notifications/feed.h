// The inbox feed: the inbox rows grouped into live items, checked against their memo, agent report and plan,
// newest first. A pure read at one instant given by the caller.
//
// Group keys, by the first rule that applies to a row: "agent-panel:" + report id; the row's own id for a failed
// run; "memo-panel:" + memo id for a memo row; the reminder identity of (plan, occurrence date); otherwise the
// row is ignored. Stored rows that are not dismissed come first, then rows derived from unfinished quick
// recordings younger than 72 hours that have no stored memo row.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"
#include "panel_notifications/upsert.h"

namespace quillet::core {
class Connection;
class Statement;
}  // namespace quillet::core

namespace quillet::panel_notifications {

enum class InboxItemKind { memo, draft, reminder, agent };
// "memo", "draft", "reminder" or "agent".
std::string_view kind_name(InboxItemKind kind);

struct InboxFeedItem {
  std::string notification_id;  // the group key
  std::string revision;         // "notification:" + sha256_hex of the item's content
  std::string memo_id;
  std::string created_at;  // the event time, as format_inbox_time writes it
  std::string title;
  std::string source;  // the memo's source type, "manual" when it has none
  std::optional<std::string> plan_id;
  std::optional<std::string> report_id;
  std::optional<std::string> instance_date;
  std::optional<std::string> error_message;
  bool unread = false;
  InboxOwnerLifecycle lifecycle = InboxOwnerLifecycle::saved;
  InboxItemKind kind = InboxItemKind::memo;
  std::vector<PanelNotificationRow> rows;  // the whole group, in row-list order
  std::int64_t event_time_ms = 0;
  std::int64_t valid_until_ms = 0;  // the first instant at which the item may have left the feed
};

// The items at `now_ms`, ordered by event time (latest first), then by notification id. Any error ends the call:
// a database error, "Invalid inbox time", a date-time reader's error for a memo's creation time, an event time or
// a report's update time, VALIDATION_FAILED "Notification ownership is inconsistent" when the rows of one group
// name different owners, "Memo projection missing" when an item's memo has no document revision, "Invalid
// notification time". The key of the group that failed is logged at WARN.
core::Result<std::vector<InboxFeedItem>> build_inbox_feed(core::Connection& c, std::int64_t now_ms);

// The feed shared between readers: built anew when the database was reopened, its connection changed anything,
// or `now_ms` left [build time, smallest valid_until_ms) since the last build; otherwise the last one. Used under
// the connection's lock.
core::Result<std::shared_ptr<const std::vector<InboxFeedItem>>> cached_inbox_snapshot(core::Connection& c,
                                                                                      std::int64_t now_ms);
core::Result<std::shared_ptr<const std::vector<InboxFeedItem>>> cached_inbox_snapshot(core::Connection& c);

// "reminder-panel:" + the compact JSON array [plan id, trimmed instance date or ""].
std::string reminder_inbox_identity(std::string_view plan_id, const std::optional<std::string>& instance_date);

// The rows as a JSON array of objects with sorted keys; the three item fields only when present.
nlohmann::json inbox_rows_to_json(const std::vector<PanelNotificationRow>& rows);
// The front end's form of rows: a compact array of objects with the keys id, memoId, planId, reportId,
// instanceDate, createdAt, viewedAt, failedAt, errorMessage (absent ones null), then inboxItemId,
// repositoryRevision and ownerLifecycle only when present.
std::string inbox_rows_front_end_json(const std::vector<PanelNotificationRow>& rows);

// Reads the nine stored fields of a row from SQL columns 0 to 8 (id, memo_id, plan_id, report_id, instance_date,
// created_at, viewed_at, failed_at, error_message); id, memo_id and created_at must be text.
core::Result<PanelNotificationRow> read_inbox_row(const core::Statement& s);

// A copy of `row` carrying the item's notification id, revision and lifecycle.
PanelNotificationRow stamp_inbox_row(const InboxFeedItem& item, const PanelNotificationRow& row);

// An agent report as the feed reads it.
enum class AgentReportStatus { active, completed, failed };
struct AgentReport {
  std::string id;
  std::string session_id;
  AgentReportStatus status = AgentReportStatus::active;
  std::string created_at;
  std::string updated_at;
  bool is_deferred = false;
  bool is_viewed = false;
  std::optional<std::string> error_message;
  std::optional<std::string> user_request;
  std::optional<std::string> memo_id;
  std::optional<std::string> plan_id;
  std::optional<std::string> instance_date;
  std::optional<std::string> context_json;
  std::string messages;
};
// The report with that id, none when there is none; an unknown status text is an error.
core::Result<std::optional<AgentReport>> load_agent_report(core::Connection& c, std::string_view report_id);
// Compact JSON with the keys id, sessionId, status, createdAt, updatedAt, isDeferred, isViewed, errorMessage,
// userRequest, memoId, planId, instanceDate, contextJson in this order.
std::string write_agent_report_json(const AgentReport& report);

}  // namespace quillet::panel_notifications
