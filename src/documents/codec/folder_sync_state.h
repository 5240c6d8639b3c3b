// The state that folder sync keeps for each folder it syncs with (the personal sync folder and each shared
// folder): where the folder is and whether syncing is approved, the checksum of the last agreed version of each
// synced document, the changes waiting for review, the problems of the latest pass, the stamps of the files
// last seen and the folder's sync settings. Stored as one compact JSON text per folder in `sync_local`, under
// the key folder_sync_state_key gives.
//
// Written: every key of every record, in declaration order, a missing optional value as null, map keys and
// `scope_paths` in ascending byte order. Read: keys in any order, unknown keys skipped at every level, a
// repeated key fails ("duplicate field `approved`"), a missing required key fails ("missing field `root`"),
// null only where a member is optional (and then it reads as absent), map keys given twice keep the last
// value; the record may also be given as an array of its field values in order, at least through `pending`.
// Records are plain values with no lock of their own.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/json/codec.h"

namespace quillet::documents {

// One version of a document under review.
struct SyncVariant {
  std::string path;      // the version's file in the synced folder
  std::string checksum;
  bool operator==(const SyncVariant&) const = default;
};
const core::json::RecordSpec& describe(const SyncVariant*);

// One change waiting for the user's review.
struct SyncDecision {
  std::string path;                       // document path
  std::optional<std::string> remote_path;  // "remotePath": the document's file in the synced folder
  std::string title;
  std::string kind;                       // "missingRemote", "missingLocal", "copies" or "conflict"
  std::optional<std::string> local;       // checksum of the local version
  std::optional<std::string> remote;      // checksum of the synced folder's version
  std::vector<SyncVariant> variants;
  bool operator==(const SyncDecision&) const = default;
};
const core::json::RecordSpec& describe(const SyncDecision*);

// A label whose deletion is pending, with the paths of the documents that refer to it.
struct SyncDeletionGroup {
  std::string path;
  std::vector<std::string> owners;
  bool operator==(const SyncDeletionGroup&) const = default;
};
const core::json::RecordSpec& describe(const SyncDeletionGroup*);

// A problem with one document, for display.
struct SyncIssue {
  std::string path;
  std::string title;
  std::string message;
  std::string detail;
  bool operator==(const SyncIssue&) const = default;
};
const core::json::RecordSpec& describe(const SyncIssue*);

// The stamp of one regular file.
struct SyncEntry {
  std::string name;                     // path relative to the root of the folder that holds the file
  std::optional<std::uint64_t> size;    // bytes
  std::optional<std::string> modified;  // nanoseconds since the epoch in decimal; none before 1970 or unknown
  bool operator==(const SyncEntry&) const = default;
};
const core::json::RecordSpec& describe(const SyncEntry*);

// The observation-cache entry of one document.
struct SyncObserved {
  SyncEntry local;
  SyncEntry remote;
  std::string checksum;
  std::optional<std::vector<std::string>> assets;  // attachment names the document referred to
  bool operator==(const SyncObserved&) const = default;
};
const core::json::RecordSpec& describe(const SyncObserved*);

// The stamps of an attachment's local file and of its copy in the synced folder.
struct SyncAssetObserved {
  SyncEntry local;
  SyncEntry remote;
  bool operator==(const SyncAssetObserved&) const = default;
};
const core::json::RecordSpec& describe(const SyncAssetObserved*);

struct FolderSyncState {
  std::string connection_id;         // the shared folder's id; empty for the personal sync folder
  std::string checkpoint_namespace;  // the owning shared folder's; empty for the personal folder
  std::string root;                  // the synced folder's location; empty when none is chosen
  bool approved = false;             // connected only when also `root` is not empty
  std::map<std::string, std::string> baseline;   // document path -> checksum of the last agreed version
  std::map<std::string, std::string> synced_at;  // document path -> RFC 3339 UTC time ("+00:00")
  std::vector<SyncDecision> pending;
  std::vector<SyncDeletionGroup> deletion_groups;
  std::vector<std::string> errors;  // "folder: <message>", or "<document path>: <message>"
  std::uint64_t remote_count = 0;
  std::map<std::string, SyncAssetObserved> asset_stamps;  // attachment name -> stamps
  std::map<std::string, SyncObserved> observed;           // document path -> observation
  std::set<std::string> scope_paths;  // written in ascending byte order; repeats read as one
  // A stored text without the key reads as 5 minutes; the empty record (empty()) carries 0.
  std::uint8_t interval_minutes = 5;
  bool auto_merge_simple = false;
  std::vector<SyncIssue> issues;

  // The record of a folder that has none stored: everything empty, false or 0.
  static FolderSyncState empty();

  bool operator==(const FolderSyncState&) const = default;
};
const core::json::RecordSpec& describe(const FolderSyncState*);

// The compact JSON text stored for `state`; equal records give equal texts.
std::string encode_folder_sync_state(const FolderSyncState& state);

// Reads a stored text; fails as a whole with the reader's message (with its line and column).
core::Result<FolderSyncState> decode_folder_sync_state(std::string_view text);

// The `sync_local` key of the record: "documents" for the personal folder, "shared-folder:" and the id
// otherwise.
std::string folder_sync_state_key(const FolderSyncState& state);

}  // namespace quillet::documents
