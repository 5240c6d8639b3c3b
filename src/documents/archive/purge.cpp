#include "documents/archive/purge.h"

#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <set>

#include "core/crypto.h"
#include "core/files.h"
#include "core/json/write.h"
#include "core/sqlite.h"
#include "core/text.h"
#include "documents/archive/retained_walk.h"
#include "documents/assets/assets.h"
#include "documents/codec/asset_references.h"
#include "documents/codec/verified_loading.h"
#include "documents/import/fingerprint.h"
#include "documents/projection/comparison.h"
#include "documents/store/areas.h"
#include "documents/store/asset_deletions.h"
#include "documents/store/deletion_intents.h"
#include "documents/store/files.h"
#include "documents/store/paths.h"
#include "documents/store/pending.h"

namespace quillet::documents {

namespace fs = std::filesystem;

const core::json::RecordSpec& describe(const PurgeItem*) {
  static const auto spec = core::json::record<PurgeItem>("PurgeItem", core::json::closed)
                               .field<&PurgeItem::path>("path")
                               .field<&PurgeItem::checksum>("checksum")
                               .build();
  return spec;
}

namespace {

constexpr std::string_view kCopyChanged = "This saved copy changed. Refresh the list before deleting it.";

// The names a document refers to as assets; a run's "trace" text counts too.
std::set<std::string> retained_asset_references(const Document& document) {
  std::set<std::string> names;
  for (std::string& name : document_asset_references(document)) names.insert(std::move(name));
  if (document.kind == "run" && document.metadata.is_object()) {
    const auto trace = document.metadata.find("trace");
    if (trace != document.metadata.end() && trace->is_string()) names.insert(trace->get<std::string>());
  }
  return names;
}

// The elements of the metadata "files" array that are objects.
std::vector<const nlohmann::json*> attachment_entries(const Document& document) {
  std::vector<const nlohmann::json*> entries;
  if (!document.metadata.is_object()) return entries;
  const auto files = document.metadata.find("files");
  if (files == document.metadata.end() || !files->is_array()) return entries;
  for (const nlohmann::json& entry : *files) {
    if (entry.is_object()) entries.push_back(&entry);
  }
  return entries;
}

const std::string* string_member(const nlohmann::json& object, std::string_view key) {
  const auto found = object.find(std::string(key));
  return found != object.end() && found->is_string() ? &found->get_ref<const std::string&>() : nullptr;
}

// The texts of a document that may link attachment files: its body and a note's text layers.
std::vector<std::string_view> linking_texts(const Document& document) {
  std::vector<std::string_view> texts{document.body};
  if (!document.metadata.is_object()) return texts;
  const auto memo = document.metadata.find("memo");
  if (memo == document.metadata.end() || !memo->is_object()) return texts;
  for (const char* layer : {"source_text", "processed_text"}) {
    if (const std::string* text = string_member(*memo, layer)) texts.push_back(*text);
  }
  return texts;
}

bool links_attachment(const Document& document, const std::string& filename) {
  constexpr std::string_view kProbe = "\x01";
  for (std::string_view text : linking_texts(document)) {
    if (text.find(filename) == std::string_view::npos && text.find(percent_encode_name(filename)) == std::string_view::npos)
      continue;
    if (replace_file_reference(text, filename, kProbe) != text) return true;
  }
  return false;
}

bool is_transient_document(const Document& document) {
  if (document.kind == "note") return marks_fast_record(document);
  if (document.kind == "run" && document.metadata.is_object()) return string_member(document.metadata, "assistantChatId");
  return false;
}

// Removes the working attachment files that no memo row names any more; the names that could not be removed.
core::Result<std::vector<std::string>> remove_unreferenced_attachments(core::Connection& c,
                                                                       const std::set<std::string>& filenames) {
  std::vector<std::string> kept;
  auto named = QUILLET_TRY(c.prepare("SELECT EXISTS(SELECT 1 FROM memo_files WHERE filename=?1)"));
  for (const std::string& name : filenames) {
    if (!is_valid_stored_file_name(name)) continue;
    QUILLET_TRY(named.bind_all(name));
    const auto row = QUILLET_TRY(named.query_one([](const core::Statement& r) { return r.column_int64(0); }));
    named.reset();
    if (row.value_or(0) != 0) continue;
    if (::unlink((memo_files_root() / name).c_str()) != 0 && errno != ENOENT) kept.push_back(name);
  }
  return kept;
}

}  // namespace

core::Result<void> purge_archived_items(core::Connection& c, const fs::path& store_dir,
                                        const std::vector<PurgeItem>& items) {
  if (items.empty()) return {};
  const DocumentMap library = QUILLET_TRY(load_library_documents());
  const DocumentMap retained = QUILLET_TRY(collect_retained_documents(store_dir));

  std::set<std::string> purge;
  std::vector<Document> selected;
  // The documents whose every retained copy goes: all but previous versions of live documents.
  std::vector<const Document*> widened;
  for (const PurgeItem& item : items) {
    const std::size_t slash = item.path.find('/');
    if (!is_safe_document_path(item.path) || slash == std::string::npos) return core::fail("Invalid archive path");
    const std::string_view area = std::string_view(item.path).substr(0, slash);
    const std::string relative = item.path.substr(slash + 1);
    if (area != "trash" && area != "recovery") return core::fail("Only Trash or previous versions can be deleted");
    if (purge.contains(item.path)) return core::fail("Duplicate archive selection");
    const auto found = retained.find(item.path);
    if (found == retained.end()) return core::fail("This saved copy is no longer available. Refresh the list.");
    const Document& document = found->second;
    if (document_relative_path(document.kind, document.id) != relative || document.checksum != item.checksum)
      return core::fail(std::string(kCopyChanged));
    const bool live = library.contains(relative);
    if (area == "trash" && live) return core::fail("This document was restored. It was not deleted.");
    purge.insert(item.path);
    selected.push_back(document);
    if (!live) widened.push_back(&found->second);
  }

  for (const auto& [path, document] : retained) {
    for (const Document* chosen : widened) {
      const bool related =
          path.starts_with("editing-recovery/")
              ? chosen->kind == "note" && document.metadata.is_object() &&
                    string_member(document.metadata, "memoId") != nullptr &&
                    *string_member(document.metadata, "memoId") == chosen->id
              : document.kind == chosen->kind && document.id == chosen->id;
      if (related) purge.insert(path);
    }
  }

  std::set<std::string> deleted_assets;
  std::set<std::string> kept_assets;
  std::set<std::string> deleted_files;
  std::set<std::string> kept_files;
  std::vector<const Document*> kept_documents;
  std::vector<const Document*> purged_documents;
  for (const auto& [path, document] : retained) {
    const bool purged = purge.contains(path);
    (purged ? deleted_assets : kept_assets).merge(retained_asset_references(document));
    if (purged) {
      purged_documents.push_back(&document);
      for (const nlohmann::json* entry : attachment_entries(document)) {
        if (const std::string* filename = string_member(*entry, "filename")) deleted_files.insert(*filename);
      }
    } else {
      kept_documents.push_back(&document);
    }
  }
  for (const auto& [path, document] : library) {
    kept_assets.merge(retained_asset_references(document));
    kept_documents.push_back(&document);
  }
  for (const Document* document : kept_documents) {
    for (const nlohmann::json* entry : attachment_entries(*document)) {
      const std::string* filename = string_member(*entry, "filename");
      if (filename != nullptr && string_member(*entry, "asset") != nullptr) kept_files.insert(*filename);
    }
  }

  std::vector<std::string> orphan_files;
  std::ranges::set_difference(deleted_files, kept_files, std::back_inserter(orphan_files));
  for (const Document* document : kept_documents) {
    for (const std::string& file : orphan_files) {
      if (!links_attachment(*document, file)) continue;
      const nlohmann::json* memo = document->metadata.is_object() && document->metadata.contains("memo")
                                       ? &document->metadata["memo"]
                                       : nullptr;
      const std::string* title = memo != nullptr && memo->is_object() ? string_member(*memo, "title") : nullptr;
      return core::fail(core::concat({"The saved memo '", title != nullptr ? *title : document->id,
                                      "' still links to these attachments without file metadata. Delete that "
                                      "previous version first, then retry. No saved copies were deleted."}));
    }
  }

  std::vector<const Document*> shared_cleanup;
  for (const Document* document : purged_documents) {
    if (!is_transient_document(*document)) shared_cleanup.push_back(document);
  }

  std::vector<std::string> removals(purge.begin(), purge.end());
  std::error_code root_error;
  const fs::path root = fs::canonical(store_dir, root_error);
  if (root_error) return core::fail(core::Error::os(root_error.value()));
  std::set<std::string> orphan_assets;
  std::ranges::set_difference(deleted_assets, kept_assets, std::inserter(orphan_assets, orphan_assets.end()));
  for (const std::string& name : orphan_assets) {
    const fs::path file = QUILLET_TRY(resolve_asset_path(name));
    const auto type = QUILLET_TRY(core::file_type_at(file, false));
    if (!type) continue;
    std::error_code ec;
    const fs::path inside = fs::canonical(file, ec).lexically_relative(root);
    if (*type != S_IFREG || ec || inside.empty() || *inside.begin() == "..")
      return core::fail("Invalid archived attachment");
    removals.push_back(core::concat({"library/", name}));
  }

  PendingBatch batch = QUILLET_TRY(open_pending_batch(store_dir));
  DeletionQueue queue = QUILLET_TRY(load_deletion_intents(store_dir));
  for (const Document& document : selected) {
    const std::string path = document_relative_path(document.kind, document.id);
    if (is_transient_document(document) || library.contains(path)) continue;
    if (!queue.intents.contains(path)) QUILLET_TRY(record_deletion_intent(queue, c, path));
    queue.intents.at(path).purged = QUILLET_TRY(document_fingerprint(document));
  }
  const std::vector<std::string> stuck = QUILLET_TRY(remove_unreferenced_attachments(c, deleted_files));
  if (!stuck.empty()) {
    return core::fail(
        "Some working attachment files could not be removed. Saved copies were kept; close applications using these "
        "files and retry.");
  }
  for (const std::string& path : removals) QUILLET_TRY(stage_file(batch, path, std::nullopt));
  QUILLET_TRY(stage_deletion_queue(queue, batch));
  if (!shared_cleanup.empty()) {
    std::set<std::string> assets;
    std::map<std::string, std::set<std::string>> filenames_by_asset;
    for (const Document* document : shared_cleanup) {
      for (const std::string& name : retained_asset_references(*document)) {
        if (orphan_assets.contains(name) && name.starts_with("assets/")) assets.insert(name);
      }
      for (const nlohmann::json* entry : attachment_entries(*document)) {
        const std::string* asset = string_member(*entry, "asset");
        const std::string* filename = string_member(*entry, "filename");
        if (asset != nullptr && filename != nullptr && assets.contains(*asset))
          filenames_by_asset[*asset].insert(*filename);
      }
    }
    QUILLET_TRY(request_attachment_deletions(QUILLET_TRY(sync_target_locations(c)), assets, filenames_by_asset, batch));
  }
  return commit_pending_batch(std::move(batch));
}

}  // namespace quillet::documents
