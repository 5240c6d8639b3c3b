// The front-end command that marks inbox items viewed ("mark_read") or dismisses them ("dismiss").
//
// Each action and idempotency key has one receipt, "operations/native-notifications-<operation digest>.json" in
// the document store, published with the changed documents inside the write transaction. A repeated request is
// answered from its receipt; the same action and key with other arguments is refused. A receipt exists exactly
// when its changes were committed: a publication or COMMIT that fails removes the receipt file it wrote, so a
// retry runs anew. Before a dismissal the touched memos are snapshotted (checksums), the editor is asked about
// each with no lock held, and the write transaction refuses when one changed meanwhile.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"
#include "panel_notifications/command_answer.h"
#include "panel_notifications/inbox_types.h"

namespace quillet::db {
class AppDatabase;
}

namespace quillet::panel_notifications {

// sha256_hex of the compact JSON ["native-notifications", action, key]: the receipt's name and the operation id.
std::string notification_operation_digest(std::string_view action, std::string_view key);
// "operations/native-notifications-<digest>.json"
std::string notification_receipt_path(std::string_view operation_digest);
// sha256_hex of the compact JSON {"items":[{"notification_id","expected_revision"},...],"idempotency_key"}.
std::string notification_input_digest(const NotificationMutationRequest& request);

// The result stored in the receipt at `path` (relative to the document store) for `input_digest`: none when there
// is no receipt file, the receipt's "result" (null when missing) when its "input_digest" matches, and
// IDEMPOTENCY_CONFLICT "Key was used with different arguments" otherwise. An unreadable file or text that is not
// JSON is an error.
core::Result<std::optional<nlohmann::json>> read_operation_receipt(std::string_view path,
                                                                   std::string_view input_digest);

// The body: receipt lookup, snapshot and editor admission for a dismissal, then the write transaction. Errors
// carry the texts listed in the command's contract; an ApiError's message is its text form.
core::Result<NotificationMutationResult> mutate_panel_notifications(db::AppDatabase& database,
                                                                    const NotificationMutationRequest& request,
                                                                    bool dismiss, std::int64_t now_ms);

// The command: "action" (a string) and "request" (a NotificationMutationRequest). After success, fresh or replayed,
// sends "panel-notifications-changed" and the agent-report events, then answers with the compact result.
CommandAnswer mutate_panel_notifications_cmd(const nlohmann::json& args);
// The same on a given database, which must be open already.
CommandAnswer mutate_panel_notifications_cmd(db::AppDatabase& database, const nlohmann::json& args);

}  // namespace quillet::panel_notifications
