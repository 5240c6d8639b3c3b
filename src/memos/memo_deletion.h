// Deleting one memo from the application database.
//
// More than deleting its row: attachment rows that other memos' texts still reference change owner first (their
// files stay in use), the memo's embedding chunks are removed by hand (the vector table is virtual, no cascade
// reaches it), and selections of other memos that were connected to the memo's selections lose that connection
// and are removed when nothing else holds them. Deleting the `memos` row cascades to its attachment rows,
// selections with their connections, plans and other dependent rows.
//
// Everything runs on the caller's connection inside the caller's transaction; nothing is undone here. Removing
// attachment files from disk, document-store bookkeeping and change events are the caller's.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace quillet::core {
class Connection;
}

namespace quillet::memos {

// Removes a memo's embedding chunks, vectors and chunk rows (the document store's operation, passed in so that
// the memo model does not depend on the document store). Must be set.
using DeleteVectorChunks = std::function<core::Result<void>(core::Connection& c, std::string_view memo_id)>;

// Hands the memo's still-referenced attachments over (reassign_retained_memo_files), then delete_memo_rows. True
// when a memo row was deleted; a memo id without a row deletes nothing and gives false. An error of the hand-over
// ends it before anything was deleted.
core::Result<bool> delete_memo_cascade(core::Connection& c, std::string_view memo_id,
                                       const DeleteVectorChunks& delete_vector_chunks);

// Moves every attachment row of the memos about to be deleted whose file name another memo's text references to
// the first such memo in id order (memo_files::plan_attachment_handover), so that it survives the deletion. The
// first error ends it.
core::Result<void> reassign_retained_memo_files(core::Connection& c, const std::vector<std::string>& memo_ids);

// Deletes the memo's rows, for callers that handled its attachments themselves: collects the selections connected
// to the memo's selections (while the connections still exist), removes its embedding chunks and embedding meta
// row (failures of these two are disregarded: stale embeddings must not block a deletion), deletes the memo row,
// then removes those connected selections that nothing holds any more. True when a memo row was deleted.
core::Result<bool> delete_memo_rows(core::Connection& c, std::string_view memo_id,
                                    const DeleteVectorChunks& delete_vector_chunks);

}  // namespace quillet::memos
