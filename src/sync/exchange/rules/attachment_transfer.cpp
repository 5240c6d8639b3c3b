#include "sync/exchange/rules/attachment_transfer.h"

#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/files.h"
#include "core/text.h"
#include "core/uuid.h"
#include "db/db.h"
#include "documents/archive/retained_walk.h"
#include "documents/assets/assets.h"
#include "documents/codec/asset_references.h"
#include "documents/import/import.h"
#include "documents/store/deletion_intents.h"
#include "documents/store/file_io.h"
#include "documents/store/files.h"
#include "documents/store/paths.h"
#include "documents/store/store.h"
#include "sync/exchange/rules/sync_folder_access.h"

namespace quillet::sync {

namespace fs = std::filesystem;

namespace {

bool complete(const SyncEntry& entry) { return entry.size.has_value() && entry.modified.has_value(); }

// "notes/", "folders/", "labels/" or "runs/" and a name ending ".md" or ".json".
bool is_document_file_name(std::string_view name) {
  const bool known_folder = name.starts_with("notes/") || name.starts_with("folders/") ||
                            name.starts_with("labels/") || name.starts_with("runs/");
  return known_folder && (name.ends_with(".md") || name.ends_with(".json"));
}

const nlohmann::json* text_member(const nlohmann::json& value, const char* key) {
  if (!value.is_object()) return nullptr;
  const auto found = value.find(key);
  return found != value.end() && found->is_string() ? &*found : nullptr;
}

// Copies the folder's file to a temporary file, checks and verifies it, and installs it when there is no local
// copy. The temporary file is removed whatever happens.
core::Result<void> fetch_into_store(const StatSharedFile& stat, const ReadSharedFile& read, std::string_view name,
                                    const SyncEntry& listed, const fs::path& local, bool has_local) {
  const fs::path exchange = documents::document_store_dir() / "exchange";
  QUILLET_TRY(documents::create_store_dirs(exchange));
  const fs::path temp = exchange / core::concat({"asset-", QUILLET_TRY(core::Uuid::new_v4()).to_string(), ".tmp"});
  auto fetched = [&]() -> core::Result<void> {
    const SyncEntry before = QUILLET_TRY(stat(name));
    if (before != listed) return core::fail("Attachment changed after listing; sync will retry");
    QUILLET_TRY(read(name, temp));
    QUILLET_TRY(documents::verify_asset_integrity(name, temp));
    if (QUILLET_TRY(stat(name)) != before) return core::fail("Attachment changed during reading; sync will retry");
    if (!has_local) {
      QUILLET_TRY(documents::create_store_dirs(local.parent_path()));
      QUILLET_TRY(core::copy_file_atomically(temp, local));
    }
    return {};
  }();
  std::error_code ignored;
  fs::remove(temp, ignored);
  return fetched;
}

}  // namespace

core::Result<void> fetch_referenced_attachment(const StatSharedFile& stat, const ReadSharedFile& read,
                                               std::string_view name, const SyncListing& listing,
                                               ObservedAttachments& observed) {
  const auto listed = listing.find(std::string(name));
  if (listed == listing.end()) return core::fail("Referenced attachment has not arrived yet");
  const fs::path local = QUILLET_TRY(documents::resolve_asset_path(name));
  const core::Result<SyncEntry> local_entry = stat_local_file(local, name);
  const auto record = observed.find(std::string(name));
  const bool has_record = record != observed.end();

  const bool remote_unchanged = has_record && complete(record->second.remote) && record->second.remote == listed->second;
  if (!(remote_unchanged && local_entry)) {
    QUILLET_TRY(fetch_into_store(stat, read, name, listed->second, local, local_entry.has_value()));
  }
  if (local_entry) {
    const bool local_unchanged = has_record && complete(record->second.local) && record->second.local == *local_entry;
    if (!local_unchanged) QUILLET_TRY(documents::verify_asset_integrity(name, local));
  }
  observed[std::string(name)] = {.local = QUILLET_TRY(stat_local_file(local, name)), .remote = listed->second};
  return {};
}

core::Result<AssetRequests> load_folder_asset_deletions(std::string_view location) {
  documents::AssetDeletionState state = QUILLET_TRY(documents::load_asset_deletions(documents::document_store_dir()));
  const auto found = state.find(documents::location_digest(location));
  if (found == state.end()) return AssetRequests{};
  return std::move(found->second);
}

core::Result<void> settle_folder_asset_deletions(db::AppDatabase& database, std::string_view location,
                                                 const AssetRequests& completed) {
  if (completed.empty()) return {};
  return database.with_connection([&](core::Connection& c) -> core::Result<void> {
    QUILLET_TRY(database.replay_pending_document_commit(c));
    QUILLET_TRY(database.commit_document_changes(c));
    const fs::path root = documents::document_store_dir();
    documents::AssetDeletionState state = QUILLET_TRY(documents::load_asset_deletions(root));
    const auto folder = state.find(documents::location_digest(location));
    if (folder == state.end()) return {};
    const std::size_t before = folder->second.size();
    std::erase_if(folder->second, [&](const auto& request) {
      const auto done = completed.find(request.first);
      return done != completed.end() && done->second == request.second;
    });
    if (folder->second.size() == before) return {};
    if (folder->second.empty()) state.erase(folder);
    std::optional<std::string> text;
    if (!state.empty()) text = documents::serialize_asset_deletions(state);
    return documents::commit_document_file_changes(root, {{std::string(documents::kAssetDeletionsPath), std::move(text)}});
  });
}

core::Result<SyncListing> index_cloud_documents(const std::vector<SyncEntry>& listing) {
  SyncListing documents;
  for (const SyncEntry& entry : listing) {
    if (entry.name.starts_with("assets/")) continue;
    if (!is_document_file_name(entry.name)) return core::fail("Unknown cloud file; attachment cleanup deferred");
    if (!documents.emplace(entry.name, entry).second) {
      return core::fail("Duplicate cloud entry; attachment cleanup deferred");
    }
  }
  return documents;
}

std::set<std::string> document_linked_attachments(const documents::Document& document) {
  std::vector<std::string_view> texts{document.body};
  if (const auto memo = document.metadata.is_object() ? document.metadata.find("memo") : document.metadata.end();
      memo != document.metadata.end()) {
    for (const char* layer : {"source_text", "processed_text"}) {
      const nlohmann::json* text = text_member(*memo, layer);
      if (text != nullptr && text->get_ref<const std::string&>() != document.body) {
        texts.push_back(text->get_ref<const std::string&>());
      }
    }
  }
  std::set<std::string> linked;
  const auto files = document.metadata.is_object() ? document.metadata.find("files") : document.metadata.end();
  if (files == document.metadata.end() || !files->is_array()) return linked;
  for (const nlohmann::json& entry : *files) {
    const nlohmann::json* filename = text_member(entry, "filename");
    if (filename == nullptr) continue;
    const std::string& name = filename->get_ref<const std::string&>();
    for (std::string_view text : texts) {
      // A link to the name is any occurrence that the reference rewrite would replace.
      if (!name.empty() && documents::replace_file_reference(text, name, "\x01") != text) linked.insert(name);
    }
  }
  return linked;
}

void collect_document_attachments(const documents::Document& document, std::set<std::string>& referenced,
                                  std::set<std::string>& file_names, std::set<std::string>& linked) {
  for (std::string& asset : documents::document_asset_references(document)) referenced.insert(std::move(asset));
  linked.merge(document_linked_attachments(document));
  const auto files = document.metadata.is_object() ? document.metadata.find("files") : document.metadata.end();
  if (files == document.metadata.end() || !files->is_array()) return;
  for (const nlohmann::json& entry : *files) {
    const nlohmann::json* filename = text_member(entry, "filename");
    if (filename != nullptr && text_member(entry, "asset") != nullptr) file_names.insert(filename->get<std::string>());
  }
}

core::Result<void> scan_retained_attachments(AttachmentNeeds& needs) {
  const fs::path root = documents::document_store_dir();
  for (std::string_view area : documents::kRetainedAreas) {
    QUILLET_TRY(documents::walk_retained_documents(
        root, root / area, 0, [&](std::string_view, const documents::Document& document) {
          collect_document_attachments(document, needs.referenced, needs.file_names, needs.linked);
        }));
  }
  return {};
}

std::set<std::string> requests_touching_names(const AssetRequests& requests, const std::set<std::string>& names) {
  std::set<std::string> touching;
  for (const auto& [asset, request] : requests) {
    const auto* full = std::get_if<documents::AssetDeletionRequest>(&request);
    if (full == nullptr) continue;
    for (const std::string& filename : full->filenames) {
      if (names.contains(filename)) {
        touching.insert(asset);
        break;
      }
    }
  }
  return touching;
}

std::vector<std::string> requested_names_listed(const AssetRequests& requests, const SyncListing& listing) {
  std::vector<std::string> names;
  for (const auto& [asset, request] : requests) {
    if (listing.contains(asset)) names.push_back(asset);
  }
  return names;
}

bool sync_listings_equal(const SyncListing& a, const SyncListing& b) { return a == b; }

std::optional<SyncAssetObserved> take_observed_attachment(ObservedAttachments& observed, std::string_view name) {
  auto node = observed.extract(std::string(name));
  if (node.empty()) return std::nullopt;
  return std::move(node.mapped());
}

}  // namespace quillet::sync
