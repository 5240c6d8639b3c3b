// The Shared-folder scope of documents that arrive from a sync target: which Shared folders hold them afterwards
// and from which folder a new note or folder first came, applied in the same commit as the documents.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "documents/codec/document.h"
#include "documents/import/import.h"

namespace quillet::db {
class AppDatabase;
}

namespace quillet::sync {

// Imports `documents` from the sync target whose connection id is `connection_id` (empty: the personal sync
// folder, imported with an empty routing). For a Shared folder the routing is computed by the import's routing
// producer, under the same database lock hold as the import, so that no routing written in between is lost:
//  - the folder must be connected ("Shared folder is not connected"), also for an empty batch;
//  - each incoming document whose path is in `routed_paths` gets its current folders plus this one (input order,
//    repeats kept, so the import refuses a repeated path with "Duplicate routing assignment");
//  - each new document (announced in `expected_local` without a checksum): a note or folder with no recorded
//    origin, no copy under "trash/" or "recovery/" and no purged deletion intent gets this folder as its origin;
//    an unrouted one keeps its current folders as an assignment entry, which marks it for the device commit.
// Fails with "Document storage is not initialized; access is blocked to protect your data" (Shared folder only,
// before the lock), the import's errors and the loads' errors; a failure applies no routing.
core::Result<void> import_synced_documents(db::AppDatabase& database, std::string_view connection_id,
                                           std::vector<documents::Document> documents,
                                           documents::ExpectedLocal expected_local,
                                           const std::set<std::string>& routed_paths,
                                           documents::RepositoryBoundary* boundary = nullptr);
// The same on the process-wide database.
core::Result<void> import_synced_documents(std::string_view connection_id, std::vector<documents::Document> documents,
                                           documents::ExpectedLocal expected_local,
                                           const std::set<std::string>& routed_paths,
                                           documents::RepositoryBoundary* boundary = nullptr);

}  // namespace quillet::sync
