// Saving the sync state of one folder (FolderSyncState, codec/folder_sync_state.h) in its row of `sync_local`,
// through the database's storage gate.
#pragma once

#include "core/error.h"
#include "documents/codec/folder_sync_state.h"

namespace quillet::db {
class AppDatabase;
}

namespace quillet::documents {

// Stores the state's text (encode_folder_sync_state) under folder_sync_state_key through the storage gate:
// "Document storage is not initialized; access is blocked to protect your data" when the store is not ready, "App
// database not initialized. Call db::init() first." when the database is not open, the replay's error before
// anything is written. A row that already holds the same text is not written. The commit of document changes
// runs after the statement in every case, and its failure is the result even when the statement succeeded.
core::Result<void> save_folder_sync_state(db::AppDatabase& database, const FolderSyncState& state);
// The same on the process-wide database.
core::Result<void> save_folder_sync_state(const FolderSyncState& state);

}  // namespace quillet::documents
