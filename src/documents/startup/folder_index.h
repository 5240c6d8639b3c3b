// Folders and links of the query index taken from the library: what a start needs when the index is empty.
#pragma once

#include "core/error.h"
#include "documents/codec/document.h"
#include "documents/shared_folders/placement.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

// Makes `memo_groups`, `memo_connections` and `memo_selection_connections` those the documents describe: every
// group but "group_root" without a folder document is deleted, each folder document's row is written (name,
// show_as_single, created_at, updated_at), every group's member list is rebuilt from the "placement" of the folder
// and note documents ("memo_" + id for a note) in order of position, then identity; the links of each note
// ("links": memo_b_id, created_at) and its selection links ("selectionLinks") replace the link rows, a link kept
// only when both of its ends exist. Malformed members are skipped. Runs inside the caller's transaction.
core::Result<void> apply_folders_and_links(core::Connection& c, const DocumentMap& documents);

}  // namespace quillet::documents
