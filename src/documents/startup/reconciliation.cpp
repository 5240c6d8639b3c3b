#include "documents/startup/reconciliation.h"

#include <map>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/files.h"
#include "core/sqlite.h"
#include "core/text.h"
#include "documents/assets/assets.h"
#include "documents/codec/checksum_encoding.h"
#include "documents/codec/verified_loading.h"
#include "documents/import/import.h"
#include "documents/projection/carry_forward.h"
#include "documents/projection/change_tests.h"
#include "documents/projection/embedded.h"
#include "documents/projection/projection.h"
#include "documents/store/deletion_intents.h"
#include "documents/store/file_batch.h"
#include "documents/store/files.h"
#include "documents/store/paths.h"

namespace quillet::documents {

namespace fs = std::filesystem;

namespace {

using nlohmann::json;

constexpr std::string_view kDrawingSuffix = ".excalidraw";

// Points the note's attachment entries at the current content of their files; whether an entry changed.
core::Result<bool> refresh_attachment_entries(core::Connection& c, json& files, std::map<fs::path, std::string>& stored) {
  bool changed = false;
  for (json& entry : files) {
    if (!entry.is_object()) return core::fail("Invalid attachment");
    const auto filename = entry.find("filename");
    if (filename == entry.end() || !filename->is_string()) return core::fail("Invalid attachment");
    const std::string& name = filename->get_ref<const std::string&>();
    if (imported_file_name(name) != name) return core::fail("Invalid attachment name");
    const fs::path path = memo_files_root() / name;
    const auto asset = entry.find("asset");
    if (asset == entry.end() || !asset->is_string()) continue;
    if (!stored.contains(path) && QUILLET_TRY(attachment_file_changed(c, path, asset->get_ref<const std::string&>()))) {
      stored.emplace(path, QUILLET_TRY(capture_attachment(c, path, true)));
    }
    const auto found = stored.find(path);
    if (found == stored.end()) continue;
    const std::string& new_asset = found->second;
    entry["asset"] = new_asset;
    changed = true;
    if (new_asset.size() > kDrawingSuffix.size() && new_asset.ends_with(kDrawingSuffix)) {
      const std::string drawing = QUILLET_TRY(read_asset_file(QUILLET_TRY(resolve_asset_path(new_asset))));
      entry["dependencies"] = drawing_asset_references(drawing);
    }
  }
  return changed;
}

}  // namespace

core::Result<void> reconcile_trash_and_deletion_intents(const DocumentMap& library) {
  const fs::path root = document_store_dir();
  std::vector<DocumentFileChange> batch;
  for (const auto& [path, document] : library) QUILLET_TRY(retire_trash_copy(document, batch));
  DeletionQueue queue = QUILLET_TRY(load_deletion_intents(root));
  bool dropped = false;
  for (const auto& [path, document] : library) dropped = withdraw_deletion_intent(queue, path) || dropped;
  if (dropped) batch.push_back({std::string(kDeletionQueuePath), serialize_deletion_state(queue)});
  return commit_document_file_changes(root, batch);
}

core::Result<bool> attachment_file_changed(core::Connection& c, const fs::path& path, std::string_view asset) {
  if (!QUILLET_TRY(core::is_regular_file_at(path, true))) return false;
  auto st = QUILLET_TRY(c.prepare("SELECT asset FROM document_asset_cache WHERE path=?1"));
  QUILLET_TRY(st.bind_text(1, core::utf8_lossy(path.native())));
  const auto recorded = QUILLET_TRY(st.query_one([](const core::Statement& row) { return row.column_optional_text(0); }));
  if (!recorded || !*recorded || **recorded != asset) return false;
  const std::optional<std::string> current = QUILLET_TRY(lookup_cached_asset(c, path));
  return !current || *current != asset;
}

core::Result<void> reconcile_note_attachments(core::Connection& c, DocumentMap& library) {
  std::vector<DocumentFileChange> batch;
  std::map<fs::path, std::string> stored;
  for (auto& [path, note] : library) {
    if (note.kind != "note") continue;
    const Document loaded = note;
    json metadata = note.metadata;
    const auto files = metadata.is_object() ? metadata.find("files") : metadata.end();
    if (files == metadata.end() || !files->is_array()) return core::fail("Invalid attachments");
    if (files->empty()) continue;
    if (!QUILLET_TRY(refresh_attachment_entries(c, *files, stored))) continue;

    Document changed = note;
    changed.metadata = std::move(metadata);
    stamp_settings_modified_at(loaded, changed);
    Document rebuilt = QUILLET_TRY(make_document(changed.kind, changed.id, std::move(changed.metadata),
                                                 std::move(changed.body)));
    rebuilt.checksum = QUILLET_TRY(compute_document_checksum(rebuilt));
    DocumentWriteQueue writes;
    QUILLET_TRY(keep_previous_version(loaded, rebuilt, writes));
    append_write_queue(std::move(writes), batch);
    QUILLET_TRY(verify_document_checksum(rebuilt));
    batch.push_back({core::concat({"library/", document_relative_path(rebuilt.kind, rebuilt.id)}),
                     QUILLET_TRY(encode_document(rebuilt, true))});
    note = std::move(rebuilt);
  }
  return commit_document_file_changes(document_store_dir(), batch);
}

}  // namespace quillet::documents
