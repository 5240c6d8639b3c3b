// The document-store side of the storage gate: whether the store may be used, the commit of the documents that
// a storage access made dirty, and the replay of a commit that failed earlier.
//
// Every gated access (db::with_storage) asks document_store_ready() first, replays a pending commit after
// taking the database lock and commits the dirty documents before releasing it; document_store_hooks() gives
// these three to db::install_document_store_hooks.
#pragma once

#include "core/error.h"
#include "db/db.h"

namespace quillet::application_api {

// True when the document store was opened in this process and its folder is documents::document_store_dir().
bool document_store_ready();

// The process-wide mark of a document commit that failed and still has to be replayed.
void mark_document_commit_pending();
bool document_commit_pending();

// When the store is ready and a commit is pending: repairs the database from the store on `c`
// (documents::repair_database_from_store; no transaction may be open) and clears the mark on success; returns the
// repair's error otherwise (the mark stays).
core::Result<void> replay_pending_document_commit(core::Connection& c);

// When the store is ready: publishes the documents that the preceding statements made dirty. A publishing
// failure sets the pending mark, tries the replay at once and returns the publishing error. After a success
// outside a transaction: the settled device commits are removed and analysis results of unfinished reports are
// dropped (an error there is not reported). Does nothing when the store is not ready.
core::Result<void> commit_document_changes(core::Connection& c);

// The three operations above as the database's gate hooks.
db::DocumentStoreHooks document_store_hooks();

}  // namespace quillet::application_api
