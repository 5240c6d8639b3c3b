#include "sync/exchange/rules/publication.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/crypto.h"
#include "core/text.h"
#include "core/time.h"
#include "core/uuid.h"
#include "db/db.h"
#include "documents/assets/assets.h"
#include "documents/codec/asset_references.h"
#include "documents/codec/verified_loading.h"
#include "documents/import/reviewed_deletions.h"
#include "documents/projection/change_tests.h"
#include "documents/review/sync_state.h"
#include "documents/shared_folders/placement.h"
#include "documents/shared_folders/registry.h"
#include "documents/store/asset_deletions.h"
#include "documents/store/file_io.h"
#include "documents/store/paths.h"
#include "documents/store/pending.h"
#include "sync/exchange/rules/removal_rules.h"

namespace quillet::sync {

namespace fs = std::filesystem;
using documents::Document;

namespace {

constexpr const char* kRemoteChanged = "Remote document changed; sync again";

// The document at `file`, when it reads and decodes; none for any failure.
std::optional<Document> readable_document(const fs::path& file) {
  auto document = documents::load_document_file(file);
  if (!document) return std::nullopt;
  return std::move(*document);
}

// Uploads the attachments `document` refers to that the snapshot lacks, each verified first, and records their
// stamps in the snapshot and the target's attachment stamps.
core::Result<void> upload_document_assets(SyncFolderAccess& access, FolderSyncState& target, const Document& document,
                                          RemoteSnapshot& snapshot) {
  for (const std::string& asset : documents::document_asset_references(document)) {
    const fs::path local = QUILLET_TRY(documents::resolve_asset_path(asset));
    if (snapshot.contains(asset)) continue;
    QUILLET_TRY(documents::verify_asset_integrity(asset, local));
    QUILLET_TRY(access.put_file(asset, local));
    const SyncEntry remote = QUILLET_TRY(access.stat_entry(asset));
    snapshot[asset] = remote;
    target.asset_stamps[asset] = {.local = QUILLET_TRY(stat_local_file(local, asset)), .remote = remote};
  }
  return {};
}

}  // namespace

std::string target_key(const FolderSyncState& target) {
  return target.checkpoint_namespace.empty() ? core::sha256_hex(target.root) : target.checkpoint_namespace;
}

core::Result<fs::path> baseline_document_path(const FolderSyncState& target, std::string_view path) {
  if (path.starts_with("assets/") || !documents::validate_shared_folder_document_path(path)) {
    return core::fail("Invalid baseline path");
  }
  return documents::document_store_dir() / "exchange" / "baseline" / target_key(target) / path;
}

core::Result<void> keep_conflict_copy(const FolderSyncState& target, const Document& remote) {
  const std::string path = documents::document_relative_path(remote.kind, remote.id);
  const std::string name = target.connection_id.empty()
                               ? core::concat({"exchange/conflicts/", path})
                               : core::concat({"exchange/conflicts/", target_key(target), "/", path});
  const auto kept = readable_document(documents::document_store_dir() / name);
  if (kept && kept->checksum == remote.checksum) return {};
  QUILLET_TRY(documents::verify_document_checksum(remote));
  return documents::commit_document_file_changes(documents::document_store_dir(),
                                             {{name, QUILLET_TRY(documents::encode_document(remote, true))}});
}

core::Result<void> check_remote_unchanged(SyncFolderAccess& access, std::string_view path,
                                          std::string_view expected_checksum, const SyncEntry& entry) {
  if (entry.size && entry.modified) {
    if (QUILLET_TRY(access.stat_entry(path)) != entry) return core::fail(kRemoteChanged);
    return {};
  }
  if (QUILLET_TRY(read_remote_document(access, path)).checksum != expected_checksum) return core::fail(kRemoteChanged);
  return {};
}

core::Result<ReadBack> publish_to_sync_folder(db::AppDatabase& database, SyncFolderAccess& access,
                                              FolderSyncState& target, const Document& document,
                                              const std::optional<RemoteCopy>& remote, RemoteSnapshot& snapshot) {
  if (documents::is_device_only_document(document)) return core::fail("Drafts are local-only and cannot be uploaded");
  QUILLET_TRY(upload_document_assets(access, target, document, snapshot));
  if (remote) {
    QUILLET_TRY(keep_conflict_copy(target, remote->document));
    const SyncEntry entry = QUILLET_TRY(require_snapshot_entry(snapshot, remote->path));
    QUILLET_TRY(check_remote_unchanged(access, remote->path, remote->document.checksum, entry));
    QUILLET_TRY(release_replaced_attachments(database, target.root, remote->document, document));
  }
  const std::string path = documents::document_relative_path(document.kind, document.id);
  const std::string write_name = remote ? remote->path : path;
  const Document local = QUILLET_TRY(documents::load_document_file(documents::document_store_dir() / "library" / path));
  if (local.checksum != document.checksum) return core::fail("Local document changed; sync again");

  // A name of its own for every publication, so that two publications never send each other's bytes.
  const fs::path staged = documents::document_store_dir() / "exchange" /
                          core::concat({"publish-", QUILLET_TRY(core::Uuid::new_v4()).to_string(), ".tmp"});
  QUILLET_TRY(documents::verify_document_checksum(document));
  QUILLET_TRY(documents::write_store_file(staged, QUILLET_TRY(documents::encode_document(document, false))));
  core::Result<void> put = access.put_file(write_name, staged);
  std::error_code ignored;
  fs::remove(staged, ignored);
  QUILLET_TRY(std::move(put));

  ReadBack read = QUILLET_TRY(read_back_remote(access, write_name));
  if (read.document.checksum != document.checksum) {
    return core::fail("Provider did not retain the complete write; sync again");
  }
  snapshot[write_name] = read.entry;
  return read;
}

core::Result<void> write_baseline(db::AppDatabase& database, const FolderSyncState& target, const Document& document) {
  const std::string path = documents::document_relative_path(document.kind, document.id);
  const fs::path baseline = QUILLET_TRY(baseline_document_path(target, path));
  if (const auto old = readable_document(baseline); old && old->checksum != document.checksum) {
    QUILLET_TRY(release_replaced_attachments(database, target.root, *old, document));
  }
  return database.with_connection([&](core::Connection& c) -> core::Result<void> {
    const auto stored = readable_document(baseline);
    if (!stored || stored->checksum != document.checksum) {
      QUILLET_TRY(documents::verify_document_checksum(document));
      QUILLET_TRY(documents::write_store_file(baseline, QUILLET_TRY(documents::encode_document(document, false))));
    }
    const auto library = readable_document(documents::document_store_dir() / "library" / path);
    if (!library || library->checksum != document.checksum) return {};
    auto st = QUILLET_TRY(c.prepare("UPDATE document_records SET checksum=?1 WHERE path=?2"));
    QUILLET_TRY(st.bind_all(document.checksum, path));
    QUILLET_TRY(st.step());
    return {};
  });
}

bool note_agreed_checksum(FolderSyncState& target, std::string_view path, const std::optional<std::string>& checksum) {
  const std::string key(path);
  const auto agreed = target.baseline.find(key);
  if (!checksum) {
    if (agreed == target.baseline.end()) return false;
    target.baseline.erase(agreed);
    target.synced_at.erase(key);
    return true;
  }
  if (agreed != target.baseline.end() && agreed->second == *checksum && target.synced_at.contains(key)) return false;
  target.baseline[key] = *checksum;
  target.synced_at[key] = core::format_rfc3339(core::utc_now());
  return true;
}

core::Result<void> record_agreed_version(db::AppDatabase& database, FolderSyncState& target, const Document& document) {
  QUILLET_TRY(write_baseline(database, target, document));
  if (note_agreed_checksum(target, documents::document_relative_path(document.kind, document.id), document.checksum)) {
    QUILLET_TRY(documents::save_folder_sync_state(database, target));
  }
  return {};
}

core::Result<void> remove_baseline(const FolderSyncState& target, std::string_view path) {
  const fs::path baseline = QUILLET_TRY(baseline_document_path(target, path));
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(baseline, ec))) return {};
  if (!fs::remove(baseline, ec) && ec) return core::fail(core::concat({baseline.string(), ": ", ec.message()}));
  return {};
}

core::Result<void> keep_remote_conflict_copy(db::AppDatabase& database, const FolderSyncState& target,
                                             std::string_view path, const Document& remote) {
  return database.with_connection([&](core::Connection& c) -> core::Result<void> {
    QUILLET_TRY(database.replay_pending_document_commit(c));
    QUILLET_TRY(database.commit_document_changes(c));
    const documents::DeletionQueue intents =
        QUILLET_TRY(documents::load_deletion_intents(documents::document_store_dir()));
    const auto intent = intents.intents.find(std::string(path));
    if (intent != intents.intents.end() && intent->second.purged) return {};
    return keep_conflict_copy(target, remote);
  });
}

core::Result<void> release_replaced_attachments(db::AppDatabase& database, std::string_view root,
                                                const Document& old_document,
                                                const std::optional<Document>& new_document) {
  Document replacement;
  if (new_document) {
    replacement = *new_document;
  } else {
    replacement.kind = old_document.kind;
    replacement.id = old_document.id;
    replacement.metadata = nlohmann::json::object();
  }
  documents::ReleasedAssets released;
  documents::collect_released_assets(released, old_document, replacement);
  if (released.empty()) return {};
  std::set<std::string> names;
  for (const auto& [asset, filenames] : released) names.insert(asset);
  return database.with_connection([&](core::Connection& c) -> core::Result<void> {
    QUILLET_TRY(database.replay_pending_document_commit(c));
    QUILLET_TRY(database.commit_document_changes(c));
    documents::PendingBatch batch = QUILLET_TRY(documents::open_pending_batch(documents::document_store_dir()));
    QUILLET_TRY(documents::request_attachment_deletions({std::string(root)}, names, released, batch));
    return documents::commit_pending_batch(std::move(batch));
  });
}

core::Result<void> confirm_removed(SyncFolderAccess& access, std::string_view path) {
  for (const SyncEntry& entry : QUILLET_TRY(access.list_entries())) {
    if (entry.name == path) return core::fail("Provider did not confirm the complete removal; review again");
  }
  return {};
}

core::Result<void> remove_from_sync_folder(db::AppDatabase& database, SyncFolderAccess& access, std::string_view root,
                                           std::string_view path, const Document& expected_remote,
                                           const SyncEntry& entry) {
  QUILLET_TRY(check_remote_unchanged(access, path, expected_remote.checksum, entry));
  QUILLET_TRY(release_replaced_attachments(database, root, expected_remote, std::nullopt));
  QUILLET_TRY(access.remove_entry(path));
  return confirm_removed(access, path);
}

core::Result<bool> remove_shared_replica(db::AppDatabase& database, const FolderSyncState& target,
                                         const Document& local, documents::RepositoryBoundary* boundary) {
  const std::string path = documents::document_relative_path(local.kind, local.id);
  const std::string generation = QUILLET_TRY(core::Uuid::new_v4()).to_string();
  const bool imported = QUILLET_TRY(documents::import_documents(
      database, {}, {{path, local.checksum}}, prepare_replica_removal(target.connection_id, path, generation), boundary));
  if (!imported) return false;
  // The replica removal is done in this location: its intent is marked completed there.
  QUILLET_TRY(database.with_connection([&](core::Connection& c) -> core::Result<void> {
    QUILLET_TRY(database.replay_pending_document_commit(c));
    const fs::path root = documents::document_store_dir();
    documents::PendingBatch batch = QUILLET_TRY(documents::open_pending_batch(root));
    documents::DeletionQueue intents = QUILLET_TRY(documents::load_deletion_intents(root));
    auto found = intents.intents.find(path);
    if (found == intents.intents.end()) {
      insert_deletion_intent(intents, path, generation, {}, std::nullopt);
      found = intents.intents.find(path);
    }
    std::vector<std::string>& completed = found->second.completed_in;
    const std::string digest = documents::location_digest(target.root);
    if (std::find(completed.begin(), completed.end(), digest) == completed.end()) {
      completed.insert(std::upper_bound(completed.begin(), completed.end(), digest), digest);
    }
    QUILLET_TRY(documents::stage_deletion_queue(intents, batch));
    return documents::commit_pending_batch(std::move(batch));
  }));
  return true;
}

std::string deletion_generation(const documents::DeletionQueue& intents, std::string_view path,
                                const Document& document) {
  const auto found = intents.intents.find(std::string(path));
  if (found != intents.intents.end()) return found->second.generation;
  return core::concat({"legacy:", document.checksum});
}

core::Result<std::map<std::string, std::string>> apply_reviewed_deletion(db::AppDatabase& database,
                                                                         const documents::ReviewedDeletion& item,
                                                                         documents::RepositoryBoundary* boundary) {
  if (boundary != nullptr) return boundary->apply_reviewed_deletion(item);
  return documents::apply_reviewed_deletions(database, {item});
}

const SyncEntry* snapshot_entry(const RemoteSnapshot& snapshot, std::string_view path) {
  const auto found = snapshot.find(std::string(path));
  return found == snapshot.end() ? nullptr : &found->second;
}

core::Result<SyncEntry> require_snapshot_entry(const RemoteSnapshot& snapshot, std::string_view path) {
  const SyncEntry* entry = snapshot_entry(snapshot, path);
  if (entry == nullptr) return core::fail("Remote snapshot unavailable; sync again");
  return *entry;
}

core::Result<RemoteCopy> require_remote_copy(const std::optional<RemoteCopy>& remote) {
  if (!remote) return core::fail("Remote copy unavailable");
  return *remote;
}

bool is_one_sided_decision(const SyncDecision& decision) {
  return decision.kind != "copies" && decision.local.has_value() != decision.remote.has_value();
}

void remove_decisions_for_path(std::vector<SyncDecision>& decisions, std::string_view path) {
  std::erase_if(decisions, [&](const SyncDecision& d) { return d.path == path; });
}

}  // namespace quillet::sync
