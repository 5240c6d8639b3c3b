// Completing a memo document's attachment list with the attachments its texts reference but that are stored for
// another memo (shared attachments), so that the document stands on its own before it is copied or its text
// moves into another memo.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

// Appends to the metadata's `files` array, in name order, the stored `memo_files` row of each of `names` that no
// entry of the array lists by `filename` yet (the row whose id sorts first when several memos have one; a name
// without a row adds nothing). Each appended row keeps its id and memo_id and gets "asset": the file captured into
// the asset library (and, for a name ending ".excalidraw", "dependencies": the assets its images use) or, when
// the file is absent from the memo files folder, "asset": null and "missing": true.
// Fails with "Invalid attachments" when `files` is not an array, with ApiError VALIDATION_FAILED "Repair the
// shared attachment name before copying" for a name that is not in stored form, and with database, asset and file
// errors as they are; after a failure the metadata may hold some appended entries and must not be used.
core::Result<void> add_referenced_attachments(core::Connection& db, nlohmann::json& metadata,
                                              const std::set<std::string>& names);

// Makes the metadata-shaped memo value `memo` list the attachments that `text` and its own source and processed
// texts (the string members of its "memo" object) reference: add_referenced_attachments with the union of their
// names, also when that union is empty. Writes no database row and moves no file.
core::Result<void> carry_referenced_attachments(core::Connection& db, nlohmann::json& memo, std::string_view text);

}  // namespace quillet::documents
