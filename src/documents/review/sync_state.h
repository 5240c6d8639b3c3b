// The sync state of one shared folder: where its sync folder is, whether its review is approved, what was last
// agreed, what waits for the user and what went wrong. It lives on the device only, as one compact JSON text in a
// row of `sync_local`: "shared-folder:" + the folder's id, or "documents" for the earlier single sync folder.
//
// The text is written in declaration order with the text-keyed maps and "scope_paths" sorted and absent values as
// null, so the same state always gives the same text; the save relies on that to write nothing for an unchanged
// state.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/json/codec.h"

namespace quillet::db {
class AppDatabase;
}

namespace quillet::documents {

// A file stamp; the sync folder's listing describes each file by one whose name is its relative path.
struct SyncEntry {
  std::string name;
  std::optional<std::uint64_t> size;
  std::optional<std::string> modified;
  bool operator==(const SyncEntry&) const = default;
};
const core::json::RecordSpec& describe(const SyncEntry*);

struct SyncVariant {
  std::string path;
  std::string checksum;
  bool operator==(const SyncVariant&) const = default;
};
const core::json::RecordSpec& describe(const SyncVariant*);

// A decision waiting for the user.
struct SyncDecision {
  std::string path;
  std::optional<std::string> remote_path;  // "remotePath"
  std::string title;
  std::string kind;
  std::optional<std::string> local;
  std::optional<std::string> remote;
  std::vector<SyncVariant> variants;
  bool operator==(const SyncDecision&) const = default;
};
const core::json::RecordSpec& describe(const SyncDecision*);

struct SyncDeletionGroup {
  std::string path;
  std::vector<std::string> owners;
  bool operator==(const SyncDeletionGroup&) const = default;
};
const core::json::RecordSpec& describe(const SyncDeletionGroup*);

struct SyncAssetObserved {
  SyncEntry local;
  SyncEntry remote;
  bool operator==(const SyncAssetObserved&) const = default;
};
const core::json::RecordSpec& describe(const SyncAssetObserved*);

struct SyncObserved {
  SyncEntry local;
  SyncEntry remote;
  std::string checksum;
  std::optional<std::vector<std::string>> assets;
  bool operator==(const SyncObserved&) const = default;
};
const core::json::RecordSpec& describe(const SyncObserved*);

// An active review issue of the folder.
struct SyncIssue {
  std::string path;  // the relative document path
  std::string title;
  std::string message;
  std::string detail;
  bool operator==(const SyncIssue&) const = default;
};
const core::json::RecordSpec& describe(const SyncIssue*);

// The state of one folder. A reader requires "root", "approved", "baseline" and "pending"; the rest may be absent.
struct SharedFolderSyncState {
  std::string connection_id;  // empty for the earlier single-folder state
  std::string checkpoint_namespace;
  std::string root;
  bool approved = false;
  std::map<std::string, std::string> baseline;
  std::map<std::string, std::string> synced_at;
  std::vector<SyncDecision> pending;
  std::vector<SyncDeletionGroup> deletion_groups;
  std::vector<std::string> errors;
  std::uint64_t remote_count = 0;
  std::map<std::string, SyncAssetObserved> asset_stamps;
  std::map<std::string, SyncObserved> observed;
  std::vector<std::string> scope_paths;  // written ascending without duplicates
  std::uint8_t interval_minutes = 0;
  bool auto_merge_simple = false;
  std::vector<SyncIssue> issues;
  bool operator==(const SharedFolderSyncState&) const = default;
};
const core::json::RecordSpec& describe(const SharedFolderSyncState*);

// "shared-folder:" + connection_id, or "documents" when it is empty.
std::string shared_folder_sync_state_key(const SharedFolderSyncState& state);

// The canonical compact text of the state.
std::string write_shared_folder_sync_state(const SharedFolderSyncState& state);

// Reads the text of a `sync_local` row; the decoder's error names a missing required field.
core::Result<SharedFolderSyncState> read_shared_folder_sync_state(std::string_view text);

// Stores the state in its row through the storage gate: "Document storage is not initialized; access is blocked
// to protect your data" when the store is not ready, "App database not initialized. Call db::init() first." when
// the database is not open, the replay's error before anything is written. A row that already holds the same text
// is not written. The commit of document changes runs after the statement in every case, and its failure is the
// result even when the statement succeeded.
core::Result<void> save_shared_folder_sync_state(db::AppDatabase& database, const SharedFolderSyncState& state);
// The same on the process-wide database.
core::Result<void> save_shared_folder_sync_state(const SharedFolderSyncState& state);

}  // namespace quillet::documents
