// Projection: the database rows of one item gathered into the `Document` that represents it in the document
// store (memos as notes, folders, labels, finished agent runs), and the generic row reader the projections use.
//
// A projection is not read-only: it runs inside the caller's write transaction, where a label gets its portable
// id on first use and a memo's inline media become attachments, its attachment files are captured as assets and a
// missing one is restored from the asset its last published copy names. Apart from new portable ids it is
// deterministic: the same database state always gives the same document.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"
#include "documents/codec/document.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

// One parameter of a query: NULL, an integer, a real or a text.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

// Every row of `sql` as a JSON object keyed by result column name (a later column of the same name wins): NULL
// as null, INTEGER as an integer, REAL as a float (infinite as null), TEXT as a string. A BLOB value fails with
// "Unexpected binary document metadata", text that is not UTF-8 with the decoding error; a count of parameters
// other than the statement's fails too.
core::Result<std::vector<nlohmann::json>> sqlite_query_json_rows(core::Connection& db, std::string_view sql,
                                                                 const std::vector<SqlValue>& parameters);

// The first column of the first row of `sql` as a flag, as "SELECT EXISTS(...)" gives it: true for an integer
// other than 0, false for anything else and when there is no row. Fails as `sqlite_query_json_rows` does.
core::Result<bool> sqlite_query_flag(core::Connection& db, std::string_view sql,
                                     const std::vector<SqlValue>& parameters);

// The portable id of a tag or category ("tag" or "category" and its row id), made (a random UUID) and stored on
// first use; never changes afterwards.
core::Result<std::string> portable_label_id(core::Connection& db, std::string_view kind, std::int64_t local_id);

// A validated document of format 1 with an empty checksum, or the validation error.
core::Result<Document> make_document(std::string_view kind, std::string_view id, nlohmann::json metadata,
                                     std::string body);

// {"parent": the group whose content lists `item_id`, "position": its index there}, or {"parent": "group_root",
// "position": 0} when no group lists it.
core::Result<nlohmann::json> memo_group_placement(core::Connection& db, std::string_view item_id);

// The memo's inbox items as its document carries them: its `panel_notifications` rows other than memo-level ones
// ("memo-panel:..."), normalised by `normalize_document_notifications`.
core::Result<nlohmann::json> query_memo_notifications(core::Connection& db, std::string_view memo_id);

// The document of kind "note" of the memo `memo_id`, or none when no memo has that id. Inline media in the memo's
// texts become attachments first; every attachment file is captured as an asset (a missing one is restored first
// from the asset its last published copy names, when there is one; otherwise it is listed with "asset": null and
// "missing": true). With `reviewed`, attachments take their assets from that document instead of the files
// ("Reviewed attachment projection changed" when it lacks one). With `with_checksum` the document carries its
// checksum. Other failures: "Missing memo text", "Invalid plan ID", "Invalid label ID", "Missing attachment
// filename", "Invalid attachment name", "Cannot capture attachment <name>", and the errors of what it calls.
core::Result<std::optional<Document>> project_memo_document(core::Connection& db, std::string_view memo_id,
                                                            bool with_checksum, const Document* reviewed = nullptr);

// The document of an item by its kind and id as the database names them, or none when the item has none (it no
// longer exists, is the folder root "group_root", or is a run not yet "completed" or "failed"):
//  - "note": `project_memo_document`;
//  - "folder": a `memo_groups` row with its "placement";
//  - "tag" or "category" (a signed 64-bit decimal row id, "+" allowed): a label under its portable id;
//  - "run": an `agent_reports` row, its final answer as the body.
// Any other kind fails with "Unknown document projection".
core::Result<std::optional<Document>> project_document(core::Connection& db, std::string_view kind,
                                                       std::string_view id, bool with_checksum);

// Whether an `agent_reports` row with the id exists, whatever its status.
core::Result<bool> agent_report_exists(core::Connection& db, std::string_view report_id);

}  // namespace quillet::documents
