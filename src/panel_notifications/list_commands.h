// The inbox panel's list commands and the two window commands registered beside them.
//
//   list_panel_notifications_cmd          no arguments; every row of every non-draft item, stamped
//   list_review_draft_notifications_cmd   limit (1 to 200), cursor; the review drafts, newest first
//   set_mobile_system_theme                light (boolean); answers null
//   minimize_mobile_app                   no arguments; does nothing and answers null
//
// The bodies take the database and the current time; the command entries use the process's database, open it
// first (db::init) and run the body on a blocking thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"
#include "core/time.h"
#include "panel_notifications/command_answer.h"
#include "panel_notifications/upsert.h"

namespace quillet::db {
class AppDatabase;
}

namespace quillet::panel_notifications {

inline constexpr std::uint64_t kMaxPageLimit = 200;

// One storage pass with the inbox maintenance, "memos-changed" (events::notify_memos_changed) when it deleted
// memos, then one storage pass that copies the rows of every item but the drafts out of the cached feed, each
// stamped with its item. The error messages are the errors' own, without causes.
core::Result<std::vector<PanelNotificationRow>> list_panel_notifications(db::AppDatabase& database,
                                                                         std::int64_t now_ms);
CommandAnswer list_panel_notifications_cmd(const nlohmann::json& args);

struct ReviewDraftPage {
  std::vector<PanelNotificationRow> items;
  std::optional<std::string> next_cursor;
};

// The review drafts: quick recordings not completed and created after now − 72 hours, ordered by creation instant
// (newest first) then memo id, at most `limit`, continued after `cursor` (base64url of the compact JSON
// {"created_at","memo_id"}); each row is the first row of the memo's draft item in the feed, stamped, and memos
// without one are skipped while the cursor still moves past them. "Draft page limit must be between 1 and 200";
// the decoder's message for a cursor that does not decode or whose time is no RFC 3339 date-time; "Invalid draft
// cursor" for a cursor memo id that is no safe path segment.
core::Result<ReviewDraftPage> list_review_drafts(db::AppDatabase& database, std::uint64_t limit,
                                                 const std::optional<std::string>& cursor, core::UtcInstant now);
// {"items": [rows], "nextCursor": text or null}
std::string review_draft_page_json(const ReviewDraftPage& page);
CommandAnswer list_review_draft_notifications_cmd(const nlohmann::json& args);

CommandAnswer set_mobile_system_theme(const nlohmann::json& args);
CommandAnswer minimize_mobile_app(const nlohmann::json& args);

}  // namespace quillet::panel_notifications
