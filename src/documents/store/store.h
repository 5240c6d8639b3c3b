// The document store's start and the publication of document-file changes.
//
// Opening makes the "document-store" folder ready and records it for the process; publishing turns the dirty
// memos, folders, labels and runs of the caller's transaction into document files through one pending batch.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/error.h"
#include "documents/codec/document.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

// Opens the document store under the data directory: creates "document-store" (owner-only) when it is missing
// and requires a directory there, then records that folder as the store of this process. The error of a
// failed open is returned and the recorded folder is left as it was.
core::Result<void> open_document_store();

// The folder recorded by the last successful open_document_store, none before one.
std::optional<std::filesystem::path> opened_document_store_root();

// Forgets the recorded folder: until the next successful open_document_store the store counts as not opened.
void forget_opened_document_store();

// A change of one file of the store: the path relative to the store's root, and its new content, or none when
// the file is to be removed.
struct DocumentFileChange {
  std::string path;
  std::optional<std::string> content;
};

// How publication turns a dirty key into its document: the document of (kind, id) without checksum, or none
// when the item no longer exists.
struct PublicationServices {
  std::function<core::Result<std::optional<Document>>(core::Connection&, std::string_view kind, std::string_view id)>
      project;
};
// The application's projections (project_document).
const PublicationServices& default_publication_services();

// Publishes into the opened store, inside the caller's open transaction on `c`, which it never begins, commits or rolls
// back. First the reports of memos deleted since the last publication get their note's routing (route_orphan_reports,
// applied, then `document_orphan_reports` emptied). Every dirty key of `document_dirty` ("note", "run", "folder",
// "tag", "category" with the row id, "activity", "report-activity", "structure") is projected and carried forward from
// its library file (a new note or folder gets the origin "local"; metadata only the library holds, a note's archived
// references, the settings stamp; a note's memo row takes its text layers); unchanged documents are left alone, changed
// ones written to "library/" (a previous version worth keeping to "recovery/"), vanished ones moved to "trash/" with a
// deletion intent. Only a change beyond the volatile members announces documents-saved. `changes` (paths relative to
// the root; none of them in "device-commits/") are written or removed in the same pending batch, followed by the device
// commit and the deletion queue; the ready list then makes the batch final. Afterwards the records, the device commit's
// acknowledgement and the journal are written, the routing marks and dirty keys cleared, and documents-saved is
// announced when a user-visible document changed that way; on a connection outside any transaction the settled device
// commits are then removed as well. Nothing to do (no keys, no changes, no routing marks): returns at once, writing
// nothing.
//
// Failures: "Document storage is not initialized" (no store opened), "Invalid dirty document kind", "Document
// identities differ only by letter case; cannot safely store both files", "Duplicate deletion queue update", "Cannot
// remove the deletion queue", "Unsafe document path", "Could not save document; the editor draft is retained" (the
// batch could not be made final; caused by that failure), or the failing step's own error. Before the batch is final
// nothing of the store has changed; after it, the caller rolls back and the next replay rebuilds the database from the
// store.
core::Result<void> publish_dirty_documents(core::Connection& c, const std::vector<DocumentFileChange>& changes,
                                           const std::optional<std::vector<std::string>>& sync_target_locations =
                                               std::nullopt,
                                           const PublicationServices& services = default_publication_services());

// The repair of the database after a failed publication: makes sure the store's tables exist
// (ensure_document_store_tables), completes a committed batch of the store (under the pending lock), replays the
// unacknowledged device commit, reads the library, rebuilds the database from it and puts the device-local state back
// into the rebuilt index (restore_local_index_state). Requires that no transaction is open. The first failure is
// returned; a writer that needed the repair must then fail too rather than write over a database that lags the store.
core::Result<void> repair_database_from_store(core::Connection& c);

// Appends to `files` the captured-context files of a context manifest at `manifest_path`: `context_files` and
// then the manifest itself. Each must lie directly in the manifest's folder, else "Invalid captured input path".
core::Result<void> context_input_files(const std::vector<std::filesystem::path>& context_files,
                                       const std::filesystem::path& manifest_path,
                                       std::vector<std::filesystem::path>& files);

}  // namespace quillet::documents
