#include "panel_notifications/mutations.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/api_error.h"
#include "core/json/codec_io.h"
#include "core/sqlite.h"
#include "core/time.h"
#include "panel_notifications/inbox_store.h"
#include "panel_notifications/inbox_time.h"
#include "panel_notifications/statements.h"

namespace quillet::panel_notifications {

namespace {

using core::Connection;
using core::Result;

std::string stamp_now() { return core::format_rfc3339(core::utc_now()); }

Result<void> mutate_row(Connection& c, InboxAction action, const PanelNotificationRow& row,
                        const std::string& viewed_stamp) {
  if (action == InboxAction::dismiss) {
    if (is_memo_row_id(row.id)) return run_statement(c, "DELETE FROM panel_notifications WHERE id = ?1", row.id);
    QUILLET_TRY(run_statement(c, "UPDATE panel_notifications SET dismissed_at=?1 WHERE id=?2 AND dismissed_at IS NULL",
                    stamp_now(), row.id));
    return run_statement(c, "UPDATE agent_reports SET is_viewed=1 WHERE id=(SELECT report_id FROM panel_notifications WHERE id=?1)",
               row.id);
  }
  if (is_memo_row_id(row.id)) {
    QUILLET_TRY(run_statement(c, "INSERT OR IGNORE INTO panel_notifications(id,memo_id,created_at) VALUES(?1,?2,?3)", row.id,
                    row.memo_id, row.created_at));
  }
  return run_statement(c, "UPDATE panel_notifications SET viewed_at=COALESCE(viewed_at,?1) WHERE id=?2", viewed_stamp, row.id);
}

}  // namespace

core::Result<std::vector<InboxFeedItem>> resolve_observed_inbox_items(
    Connection& c, const std::vector<NotificationPrecondition>& observed, std::int64_t now_ms) {
  if (observed.empty()) {
    return core::api_failure(core::ErrorCode::InvalidArgument, "Select at least one observed inbox item");
  }
  std::vector<InboxFeedItem> feed = QUILLET_TRY(build_inbox_feed(c, now_ms));
  std::map<std::string, InboxFeedItem> index;
  for (InboxFeedItem& item : feed) index.emplace(item.notification_id, std::move(item));
  std::vector<InboxFeedItem> taken;
  for (const NotificationPrecondition& entry : observed) {
    auto it = index.find(entry.notification_id);
    if (it == index.end()) {
      return core::api_failure(core::ErrorCode::RevisionConflict,
                               "Inbox item changed or was repeated; reread before retrying");
    }
    if (it->second.revision != entry.expected_revision) {
      return core::api_failure(core::ErrorCode::RevisionConflict,
                               "Notification or owner changed; reread before retrying");
    }
    taken.push_back(std::move(it->second));
    index.erase(it);
  }
  return taken;
}

core::Result<NotificationMutationResult> apply_inbox_mutation(Connection& c, InboxAction action,
                                                              const std::vector<NotificationPrecondition>& observed,
                                                              std::string_view operation_id, std::int64_t now_ms) {
  std::vector<InboxFeedItem> items = QUILLET_TRY(resolve_observed_inbox_items(c, observed, now_ms));
  const std::string viewed_stamp = stamp_now();
  NotificationMutationResult result;
  result.operation_id = std::string(operation_id);
  result.status = "committed";
  std::set<std::string> deleted;
  for (const InboxFeedItem& item : items) {
    result.affected_notification_ids.push_back(item.notification_id);
    for (const PanelNotificationRow& row : item.rows) QUILLET_TRY(mutate_row(c, action, row, viewed_stamp));
    if (item.report_id) QUILLET_TRY(mark_agent_report_viewed(c, *item.report_id));
    if (action == InboxAction::dismiss && item.lifecycle == InboxOwnerLifecycle::draft) {
      if (auto memo = QUILLET_TRY(discard_unfinished_quick_recording_by_id(c, item.memo_id))) deleted.insert(*memo);
    } else if (action == InboxAction::mark_viewed &&
               (item.kind == InboxItemKind::memo || item.kind == InboxItemKind::draft)) {
      QUILLET_TRY(run_statement(c, "UPDATE memos SET is_viewed=1 WHERE id=?1", item.memo_id));
    }
  }
  result.deleted_memo_ids.assign(deleted.begin(), deleted.end());
  return result;
}

core::Result<NotificationMutationResult> apply_inbox_mutation(Connection& c, InboxAction action,
                                                              const std::vector<NotificationPrecondition>& observed,
                                                              std::string_view operation_id) {
  return apply_inbox_mutation(c, action, observed, operation_id, inbox_now_ms());
}

core::Result<void> mark_agent_report_viewed(Connection& c, std::string_view report_id) {
  QUILLET_TRY(run_statement(c, "UPDATE agent_reports SET is_viewed=1 WHERE id=?1", report_id));
  return run_statement(c, "UPDATE panel_notifications SET viewed_at=?1 WHERE report_id=?2 AND viewed_at IS NULL", stamp_now(),
             report_id);
}

nlohmann::json write_notification_mutation_result(const NotificationMutationResult& result) {
  return core::json::to_value(result);
}

core::Result<NotificationMutationResult> decode_notification_mutation_result(const nlohmann::json& value) {
  auto decoded = core::json::decode_value<NotificationMutationResult>(value);
  if (!decoded) return core::fail(decoded.error().message);
  return std::move(*decoded);
}

core::Result<std::vector<std::string>> affected_memos_for_dismissal(
    Connection& c, const std::vector<NotificationPrecondition>& observed, std::int64_t now_ms) {
  std::vector<InboxFeedItem> items = QUILLET_TRY(resolve_observed_inbox_items(c, observed, now_ms));
  std::set<std::string> memos;
  core::Statement linked = QUILLET_TRY(c.prepare(
      "SELECT DISTINCT other.memo_id FROM memo_selections own "
      "JOIN memo_selection_connections k ON k.selection_a_id=own.id OR k.selection_b_id=own.id "
      "JOIN memo_selections other ON other.id = CASE WHEN k.selection_a_id=own.id THEN k.selection_b_id "
      "ELSE k.selection_a_id END WHERE own.memo_id=?1"));
  for (const InboxFeedItem& item : items) {
    if (item.lifecycle != InboxOwnerLifecycle::draft) continue;
    memos.insert(item.memo_id);
    QUILLET_TRY(linked.bind_all(item.memo_id));
    QUILLET_TRY(linked.for_each_row([&](const core::Statement& row) -> Result<void> {
      memos.insert(QUILLET_TRY(row.read<std::string>(0)));
      return {};
    }));
    linked.reset();
  }
  return std::vector<std::string>(memos.begin(), memos.end());
}

}  // namespace quillet::panel_notifications
