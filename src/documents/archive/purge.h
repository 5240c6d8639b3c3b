// Permanent deletion of the document store's safety copies: documents in the Trash ("trash/") and previous
// versions ("recovery/"). Every retained copy of a deleted document goes with the chosen one, with the library
// assets and working attachment files that nothing else needs; the document's deletion intent records that it was
// purged. All file removals and the new deletion queue are applied through one pending batch.
//
// A previous version of a document that is still live is only an older copy: purging it removes that one file
// (and what only it needed), never the document's Trash copy, conflict copies, editor drafts or a deletion intent
// for the live path.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/json/codec.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

// One chosen copy: its path relative to the store's root and its checksum as the listing showed it. Read from an
// object with exactly "path" and "checksum", or the array [path, checksum].
struct PurgeItem {
  std::string path;
  std::string checksum;
};
const core::json::RecordSpec& describe(const PurgeItem*);

// Purges `items` of the store under `store_dir`. The caller holds the application database (`c`, no transaction
// open) and has brought the store up to date. Nothing changes before every check has passed:
//  - a retained area that cannot be walked strictly (walk_retained_documents) fails with its deferral or error;
//  - items in order: "Invalid archive path" (unsafe, or without "/"), "Only Trash or previous versions can be
//    deleted", "Duplicate archive selection", "This saved copy is no longer available. Refresh the list." (not
//    found), "This saved copy changed. Refresh the list before deleting it." (another identity or checksum), and
//    for a Trash copy whose document is live again "This document was restored. It was not deleted.";
//  - "The saved memo '<title or id>' still links to these attachments without file metadata. Delete that previous
//    version first, then retry. No saved copies were deleted." when a kept document links an attachment file that
//    would go;
//  - "Invalid archived attachment" for an asset to delete that is not a regular file inside the store.
// Working attachment files that no memo row names any more are removed ("Some working attachment files could not
// be removed. Saved copies were kept; close applications using these files and retry." when one cannot be).
// No items: nothing is read or changed.
core::Result<void> purge_archived_items(core::Connection& c, const std::filesystem::path& store_dir,
                                        const std::vector<PurgeItem>& items);

}  // namespace quillet::documents
