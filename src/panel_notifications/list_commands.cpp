#include "panel_notifications/list_commands.h"

#include <chrono>
#include <map>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/crypto.h"
#include "core/json/write.h"
#include "core/sqlite.h"
#include "db/db.h"
#include "panel_notifications/command_support.h"
#include "events/change_hooks.h"
#include "panel_notifications/feed.h"
#include "panel_notifications/inbox_store.h"
#include "panel_notifications/inbox_time.h"
#include "panel_notifications/inbox_types.h"
#include "panel_notifications/services.h"

namespace quillet::panel_notifications {

namespace {

constexpr const char* kReviewDraftsSql = R"sql(SELECT 'memo-panel:'||m.id,m.id,NULL,NULL,NULL,m.created_at,
            CASE WHEN m.is_viewed<>0 THEN COALESCE(p.viewed_at,m.created_at) ELSE p.viewed_at END,p.failed_at,p.error_message
            FROM memos m LEFT JOIN panel_notifications p ON p.id='memo-panel:'||m.id
            WHERE m.is_fast_record<>0 AND TRIM(COALESCE(m.memo_completed_at,''))='' AND julianday(m.created_at)>julianday(?1)
            AND (?2 IS NULL OR julianday(m.created_at)<julianday(?2) OR (julianday(m.created_at)=julianday(?2) AND m.id>?3))
            ORDER BY julianday(m.created_at) DESC,m.id LIMIT ?4)sql";

std::int64_t ms_since_epoch(core::UtcInstant t) {
  return std::chrono::floor<std::chrono::milliseconds>(t).time_since_epoch().count();
}

core::Result<ReviewDraftCursor> read_review_draft_cursor(const std::string& text) {
  std::string bytes = QUILLET_TRY(core::base64url_decode(text));
  auto cursor = core::json::decode_text<ReviewDraftCursor>(bytes);
  if (!cursor) return core::fail(cursor.error().message);
  QUILLET_TRY(core::parse_rfc3339(cursor->created_at));
  if (!is_safe_path_segment(cursor->memo_id)) return core::fail("Invalid draft cursor");
  return std::move(*cursor);
}

}  // namespace

core::Result<std::vector<PanelNotificationRow>> list_panel_notifications(db::AppDatabase& database,
                                                                         std::int64_t now_ms) {
  std::int64_t deleted = QUILLET_TRY(
      database.with_storage([&](core::Connection& c) { return run_inbox_maintenance(c, now_ms); }));
  if (deleted != 0) events::notify_memos_changed();
  return database.with_storage([&](core::Connection& c) -> core::Result<std::vector<PanelNotificationRow>> {
    auto feed = QUILLET_TRY(cached_inbox_snapshot(c, now_ms));
    std::vector<PanelNotificationRow> rows;
    for (const InboxFeedItem& item : *feed) {
      if (item.kind == InboxItemKind::draft) continue;
      for (const PanelNotificationRow& row : item.rows) rows.push_back(stamp_inbox_row(item, row));
    }
    return rows;
  });
}

CommandAnswer list_panel_notifications_cmd(const nlohmann::json&) {
  return answer_blocking([]() -> core::Result<std::string> {
    return inbox_rows_front_end_json(QUILLET_TRY(list_panel_notifications(db::app_database(), inbox_now_ms())));
  });
}

core::Result<ReviewDraftPage> list_review_drafts(db::AppDatabase& database, std::uint64_t limit,
                                                 const std::optional<std::string>& cursor_text, core::UtcInstant now) {
  if (limit == 0 || limit > kMaxPageLimit) return core::fail("Draft page limit must be between 1 and 200");
  std::optional<ReviewDraftCursor> cursor;
  if (cursor_text) cursor = QUILLET_TRY(read_review_draft_cursor(*cursor_text));
  const std::string cutoff = core::format_rfc3339(now - std::chrono::seconds(259'200));

  ReviewDraftPage page;
  std::vector<PanelNotificationRow> rows =
      QUILLET_TRY(database.with_storage([&](core::Connection& c) -> core::Result<std::vector<PanelNotificationRow>> {
        core::Statement statement = QUILLET_TRY(c.prepare(kReviewDraftsSql));
        std::optional<std::string> after_time, after_id;
        if (cursor) {
          after_time = cursor->created_at;
          after_id = cursor->memo_id;
        }
        QUILLET_TRY(statement.bind_all(cutoff, after_time, after_id, static_cast<std::int64_t>(limit + 1)));
        std::vector<PanelNotificationRow> found;
        QUILLET_TRY(statement.for_each_row([&](const core::Statement& s) -> core::Result<void> {
          found.push_back(QUILLET_TRY(read_inbox_row(s)));
          return {};
        }));
        return found;
      }));
  if (rows.size() > limit) {
    rows.resize(limit);
    page.next_cursor =
        core::base64url_encode(core::json::to_text(ReviewDraftCursor{rows.back().created_at, rows.back().memo_id}));
  }
  QUILLET_TRY(database.with_storage([&](core::Connection& c) -> core::Result<void> {
    auto feed = QUILLET_TRY(cached_inbox_snapshot(c, ms_since_epoch(now)));
    std::map<std::string, const InboxFeedItem*> drafts;
    for (const InboxFeedItem& item : *feed) {
      if (item.kind == InboxItemKind::draft) drafts.emplace(item.memo_id, &item);
    }
    for (const PanelNotificationRow& row : rows) {
      auto it = drafts.find(row.memo_id);
      if (it == drafts.end()) continue;
      page.items.push_back(stamp_inbox_row(*it->second, it->second->rows.front()));
    }
    return {};
  }));
  return page;
}

std::string review_draft_page_json(const ReviewDraftPage& page) {
  std::string out = "{\"items\":";
  out += inbox_rows_front_end_json(page.items);
  out += ",\"nextCursor\":";
  if (page.next_cursor) {
    core::json::append_escaped(out, *page.next_cursor);
  } else {
    out += "null";
  }
  out += '}';
  return out;
}

CommandAnswer list_review_draft_notifications_cmd(const nlohmann::json& args) {
  constexpr std::string_view kCommand = "list_review_draft_notifications_cmd";
  auto limit = read_command_arg<std::uint64_t>(args, kCommand, "limit");
  if (!limit) return std::unexpected(limit.error());
  auto cursor = read_command_arg<std::optional<std::string>>(args, kCommand, "cursor");
  if (!cursor) return std::unexpected(cursor.error());
  return answer_blocking([limit = *limit, cursor = *cursor]() -> core::Result<std::string> {
    return review_draft_page_json(QUILLET_TRY(list_review_drafts(db::app_database(), limit, cursor, core::utc_now())));
  });
}

CommandAnswer set_mobile_system_theme(const nlohmann::json& args) {
  auto light = read_command_arg<bool>(args, "set_mobile_system_theme", "light");
  if (!light) return std::unexpected(light.error());
  set_app_theme(*light);
  return std::string("null");
}

CommandAnswer minimize_mobile_app(const nlohmann::json&) { return std::string("null"); }

}  // namespace quillet::panel_notifications
