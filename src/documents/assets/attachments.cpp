#include "documents/assets/attachments.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/api_error.h"
#include "core/json/members.h"
#include "core/sqlite.h"
#include "core/text.h"
#include "documents/assets/assets.h"
#include "documents/store/files.h"
#include "documents/memo_loading.h"
#include "documents/projection/projection.h"
#include "memo_files/attachment_references.h"

namespace quillet::documents {

using nlohmann::json;

namespace {

// The names that the string member `key` of the metadata's "memo" object references.
void add_layer_names(const json& metadata, const char* key, std::set<std::string>& names) {
  const json* memo = core::json::find_member(metadata, "memo");
  const std::string* layer = memo != nullptr ? core::json::find_string_member(*memo, key) : nullptr;
  if (layer != nullptr) names.merge(memo_files::referenced_attachment_names(*layer));
}

// The metadata's "files" array, or null.
const json* files_array(const json& metadata) {
  const json* files = core::json::find_member(metadata, "files");
  return files != nullptr && files->is_array() ? files : nullptr;
}

}  // namespace

const memo_files::AttachmentStorage& attachment_storage() {
  static const memo_files::AttachmentStorage storage{&imported_file_name, &resolve_asset_path};
  return storage;
}

core::Result<Document> project_live_memo_document(core::Connection& db, std::string_view memo_id) {
  QUILLET_TRY(check_memo_reviewable(db, memo_id));
  std::optional<Document> document = QUILLET_TRY(project_document(db, "note", memo_id, true));
  if (!document) return core::fail("Memo projection missing");
  return std::move(*document);
}

core::Result<MemoAttachmentProjection> project_memo_attachments(core::Connection& db, std::string_view memo_id,
                                                                const std::set<std::string>& extra_names) {
  const Document document = QUILLET_TRY(project_live_memo_document(db, memo_id));
  MemoAttachmentProjection projection;
  projection.memo_id = std::string(memo_id);
  projection.owner_revision = "doc:" + QUILLET_TRY(document_stable_checksum(document));

  const json& metadata = document.metadata;
  const json* files = files_array(metadata);
  if (files == nullptr) return core::fail("Invalid attachment projection");
  std::set<std::string> known_ids;
  for (const json& entry : *files) {
    memo_files::AttachmentRecord record = QUILLET_TRY(
        memo_files::read_attachment_entry(attachment_storage(), memo_id, projection.owner_revision, entry, memo_id));
    known_ids.insert(record.attachment_id);
    projection.attachments.push_back(std::move(record));
  }

  std::set<std::string> names = memo_files::referenced_attachment_names(document.body);
  names.insert(extra_names.begin(), extra_names.end());
  add_layer_names(metadata, "source_text", names);
  add_layer_names(metadata, "processed_text", names);

  if (!names.empty()) {
    struct Row {
      std::string id;
      std::string memo_id;
      std::string filename;
    };
    std::vector<Row> rows;
    core::Statement st = QUILLET_TRY(db.prepare("SELECT id,memo_id,filename FROM memo_files WHERE memo_id<>?1 ORDER BY id"));
    QUILLET_TRY(st.bind_all(memo_id));
    QUILLET_TRY(st.for_each_row([&](const core::Statement& row) {
      rows.push_back({row.column_text(0), row.column_text(1), row.column_text(2)});
    }));

    for (const Row& row : rows) {
      if (!names.contains(row.filename)) continue;
      if (!known_ids.insert(row.id).second) continue;
      core::Result<Document> owner = project_live_memo_document(db, row.memo_id);
      if (!owner) {
        const core::ApiError* api = core::find_api_error(owner.error());
        if (api != nullptr && api->code == core::ErrorCode::NotFound) continue;
        return core::fail(std::move(owner).error());
      }
      const json* owner_files = files_array(owner->metadata);
      if (owner_files == nullptr) continue;
      const auto entry = std::find_if(owner_files->begin(), owner_files->end(), [&](const json& e) {
        const std::string* id = core::json::find_string_member(e, "id");
        return id != nullptr && *id == row.id;
      });
      if (entry == owner_files->end()) continue;
      projection.attachments.push_back(QUILLET_TRY(memo_files::read_attachment_entry(
          attachment_storage(), memo_id, projection.owner_revision, *entry, owner->id)));
    }
  }

  std::stable_sort(projection.attachments.begin(), projection.attachments.end(),
                   [](const memo_files::AttachmentRecord& a, const memo_files::AttachmentRecord& b) {
                     return a.attachment_id < b.attachment_id;
                   });
  return projection;
}

core::Result<OwnAttachmentRecord> read_own_attachment_entry(std::string_view memo_id, std::string_view owner_revision,
                                                            const json& entry) {
  memo_files::AttachmentRecord record =
      QUILLET_TRY(memo_files::read_attachment_entry(attachment_storage(), memo_id, owner_revision, entry, memo_id));
  return OwnAttachmentRecord{std::move(record.attachment_id), std::move(record.filename),
                             std::move(record.original_name), std::move(record.mime_type),
                             std::move(record.created_at),    std::move(record.memo_id),
                             std::move(record.owner_revision), record.shared,
                             std::move(record.version),       std::move(record.content_digest)};
}

}  // namespace quillet::documents
