// Carrying out sync decisions safely: publishing a local document into a sync folder (read back to prove the
// provider kept it), recording the last agreed version of a path, keeping a remote version under
// "exchange/conflicts" before it is overwritten, releasing the attachments only a replaced version used, and synced
// removals, whole or of one Shared folder's copy.
//
// The last agreed version of a path lives in three places that must agree: the file
// "exchange/baseline/<target key>/<path>", the sync state's `baseline` (with `synced_at`) and, when the library
// file matches, `document_records`. Operations that touch the database take its lock themselves (the caller must
// not hold it) and never hold it across a write into the sync folder. The sync state and the remote snapshot belong
// to the caller's sync run.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "documents/codec/document.h"
#include "documents/codec/folder_sync_state.h"
#include "documents/import/import.h"
#include "documents/store/deletion_intents.h"
#include "sync/exchange/rules/sync_folder_access.h"

namespace quillet::db {
class AppDatabase;
}

namespace quillet::sync {

using documents::FolderSyncState;
using documents::SyncDecision;

// Sync-folder path -> the stamp last seen there.
using RemoteSnapshot = std::map<std::string, SyncEntry>;

// The file a publication replaces: its sync-folder path and the remote document.
struct RemoteCopy {
  std::string path;
  documents::Document document;
};

// `checkpoint_namespace` when not empty, else sha256_hex of `root`.
std::string target_key(const FolderSyncState& target);

// "exchange/baseline/<key>/<path>" under the document store; "Invalid baseline path" for a path a sync folder would
// not hold as a document (assets included).
core::Result<std::filesystem::path> baseline_document_path(const FolderSyncState& target, std::string_view path);

// Keeps `remote` at "exchange/conflicts/<key>/<path>" (a Shared folder) or "exchange/conflicts/<path>" (the personal
// folder), with its checksum, unless a readable copy with the same checksum is there.
core::Result<void> keep_conflict_copy(const FolderSyncState& target, const documents::Document& remote);

// Writes `document` into the sync folder, in order: "Drafts are local-only and cannot be uploaded"; its attachments
// uploaded (those the snapshot lacks, verified first); with a remote copy: the copy kept under exchange/conflicts,
// its snapshot entry required ("Remote snapshot unavailable; sync again"), the remote file checked unchanged
// ("Remote document changed; sync again") and the attachments only it used released; the library file must still
// hold the document ("Local document changed; sync again"); the bytes, without checksum, go through a temporary
// file of a unique name under "exchange/" (removed afterwards) to the remote copy's path or the document's own path;
// read back, the checksum must match ("Provider did not retain the complete write; sync again"; the snapshot stays
// as it was), and the snapshot takes the stamp read back.
core::Result<ReadBack> publish_to_sync_folder(db::AppDatabase& database, SyncFolderAccess& access,
                                              FolderSyncState& target, const documents::Document& document,
                                              const std::optional<RemoteCopy>& remote, RemoteSnapshot& snapshot);

// Records `document` as the last agreed version: write_baseline, then the sync state's maps, saved when changed.
core::Result<void> record_agreed_version(db::AppDatabase& database, FolderSyncState& target,
                                         const documents::Document& document);
// Writes the baseline file (without checksum) unless it already holds that checksum, releasing the attachments of
// a replaced baseline first; then, under the database lock, sets the `document_records` checksum of the path when
// the library file holds the same version.
core::Result<void> write_baseline(db::AppDatabase& database, const FolderSyncState& target,
                                  const documents::Document& document);
// Sets or (with none) removes the agreed checksum of `path` and its time (RFC 3339 UTC, "+00:00"); whether the maps
// changed. The same checksum twice changes nothing the second time.
bool note_agreed_checksum(FolderSyncState& target, std::string_view path, const std::optional<std::string>& checksum);
// Removes the baseline file of `path` when there is one.
core::Result<void> remove_baseline(const FolderSyncState& target, std::string_view path);

// Keeps the remote version of `path` under exchange/conflicts, under the database lock after the replay, unless
// its deletion intent was purged.
core::Result<void> keep_remote_conflict_copy(db::AppDatabase& database, const FolderSyncState& target,
                                             std::string_view path, const documents::Document& remote);

// Requests, for the sync location `root`, the deletion of the attachments `old_document` used and
// `new_document` (none: removed) no longer does; nothing for a device-only old version or when none is released.
core::Result<void> release_replaced_attachments(db::AppDatabase& database, std::string_view root,
                                                const documents::Document& old_document,
                                                const std::optional<documents::Document>& new_document);

// A synced removal of the file at `path`: checked unchanged, its attachments released, removed, and confirmed gone
// ("Provider did not confirm the complete removal; review again").
core::Result<void> remove_from_sync_folder(db::AppDatabase& database, SyncFolderAccess& access, std::string_view root,
                                           std::string_view path, const documents::Document& expected_remote,
                                           const SyncEntry& entry);
core::Result<void> confirm_removed(SyncFolderAccess& access, std::string_view path);

// Passes when the file at `path` still has the snapshot's stamp (a complete stamp), or else still holds the
// expected checksum; otherwise "Remote document changed; sync again".
core::Result<void> check_remote_unchanged(SyncFolderAccess& access, std::string_view path,
                                          std::string_view expected_checksum, const SyncEntry& entry);

// Removes `local`'s copy from the target's Shared folder through the replica-removal producer (true when imported),
// then records its deletion intent as completed in the target's location; false when no replica removal was needed.
core::Result<bool> remove_shared_replica(db::AppDatabase& database, const FolderSyncState& target,
                                         const documents::Document& local,
                                         documents::RepositoryBoundary* boundary = nullptr);

// The generation of the deletion intent of `path`, else "legacy:" and the document's checksum.
std::string deletion_generation(const documents::DeletionQueue& intents, std::string_view path,
                                const documents::Document& document);

// With a boundary, its reviewed-deletion operation; else apply_reviewed_deletions of the one item.
core::Result<std::map<std::string, std::string>> apply_reviewed_deletion(db::AppDatabase& database,
                                                                         const documents::ReviewedDeletion& item,
                                                                         documents::RepositoryBoundary* boundary);

// Small steps over the sync run's values.
const SyncEntry* snapshot_entry(const RemoteSnapshot& snapshot, std::string_view path);
core::Result<SyncEntry> require_snapshot_entry(const RemoteSnapshot& snapshot, std::string_view path);
core::Result<RemoteCopy> require_remote_copy(const std::optional<RemoteCopy>& remote);
template <class T>
core::Result<T> require_present(std::optional<T> value, std::string_view message) {
  if (!value) return core::fail(std::string(message));
  return std::move(*value);
}
// A decision other than "copies" with exactly one of its local and remote versions.
bool is_one_sided_decision(const SyncDecision& decision);
void remove_decisions_for_path(std::vector<SyncDecision>& decisions, std::string_view path);

}  // namespace quillet::sync
