// A memo as the application API shows it (MemoSnapshot), read from the application database: identity,
// document revision, title, origin, lifecycle, pin flag, labels, parent folder, what the caller may do with it
// and the read call of its saved text.
//
// The readers run on the caller's connection, inside the caller's hold on the database, and write nothing.
#pragma once

#include <string_view>

#include "application_api_types/core_types/memo_snapshot.h"
#include "core/error.h"
#include "documents/memo_loading.h"
#include "memos/groups/group_tree_store.h"

namespace quillet::core {
class Connection;
}

namespace quillet::application_api::reads {

// True for a live review draft: a quick recording whose review has not been completed.
bool is_review_draft(const documents::MemoRow& memo);

// The id of the folder whose content lists the memo, or the root folder's id when no other folder lists it.
std::string memo_parent_folder(const memos::GroupMap& groups, std::string_view memo_id);

// The snapshot of a loaded memo whose `document_revision` is set.
application_api_types::MemoSnapshot memo_snapshot_of(const documents::MemoRecord& record,
                                                     const memos::GroupMap& groups);

// The memo's current snapshot. A memo without a row fails with NOT_FOUND "Live memo not found"; one that projects
// to no document fails with "Memo projection missing"; load and database errors are returned.
core::Result<application_api_types::MemoSnapshot> read_memo_snapshot(core::Connection& c, std::string_view memo_id,
                                                                     const memos::GroupMap& groups);

}  // namespace quillet::application_api::reads
