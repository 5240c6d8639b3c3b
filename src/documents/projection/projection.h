// Projection: the database rows of one item of the query index gathered into the `Document` that represents it
// in the document store, and the generic row reader the projections use.
//
// Only memos are projected: the memo row with its plans, selections, links, labels and attachments. Inline
// images and drawings in the memo's texts stay in the texts, the processing configuration is kept as stored
// rather than normalised, the inbox items are not listed (no "notifications" member), and an attachment file
// that has gone missing is not restored from the last published copy (it is listed as missing).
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

// The portable id of a tag or category ("tag" or "category" and its row id), made (a random UUID) and stored on
// first use; never changes afterwards.
core::Result<std::string> portable_label_id(core::Connection& db, std::string_view kind, std::int64_t local_id);

// A validated document of format 1 with an empty checksum, or the validation error.
core::Result<Document> make_document(std::string_view kind, std::string_view id, nlohmann::json metadata,
                                     std::string body);

// {"parent": the group whose content lists `item_id`, "position": its index there}, or {"parent": "group_root",
// "position": 0} when no group lists it.
core::Result<nlohmann::json> memo_group_placement(core::Connection& db, std::string_view item_id);

// The document of kind "note" of the memo `memo_id`, or none when no memo has that id. Captures the memo's
// attachment files into the asset library (writing asset cache rows) and gives labels their portable ids, so it
// runs inside the caller's transaction. With `with_checksum` the document carries its checksum.
core::Result<std::optional<Document>> project_memo_document(core::Connection& db, std::string_view memo_id,
                                                            bool with_checksum);

// The document of an item of the query index by its kind and id, or none when the item has none. Kind "note":
// `project_memo_document`; any other kind fails with "Unknown document projection".
core::Result<std::optional<Document>> project_document(core::Connection& db, std::string_view kind,
                                                       std::string_view id, bool with_checksum);

}  // namespace quillet::documents
