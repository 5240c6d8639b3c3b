#include "documents/validation/media_resolution.h"

#include <nlohmann/json.hpp>

#include "core/api_error.h"
#include "core/json/members.h"
#include "core/json/parse.h"
#include "documents/assets/assets.h"
#include "documents/assets/attachments.h"
#include "memo_files/access.h"

namespace quillet::documents {

namespace {

using nlohmann::json;

constexpr std::string_view kDrawingSuffix = ".excalidraw";

using core::api_failure;

// The first attachment of the memo's projection stored under `name`, or none.
core::Result<std::optional<memo_files::AttachmentRecord>> find_live_attachment(core::Connection& db,
                                                                               std::string_view memo_id,
                                                                               std::string_view name) {
  MemoAttachmentProjection projection = QUILLET_TRY(project_memo_attachments(db, memo_id, {std::string(name)}));
  for (memo_files::AttachmentRecord& record : projection.attachments) {
    if (record.filename == name) return std::move(record);
  }
  return std::nullopt;
}

// The first object of the reviewed document's `files` whose filename is `name`, or null.
const json* find_reviewed_entry(const Document& reviewed, std::string_view name) {
  const json* files = core::json::find_member(reviewed.metadata, "files");
  if (files == nullptr || !files->is_array()) return nullptr;
  for (const json& entry : *files) {
    const std::string* filename = core::json::find_string_member(entry, "filename");
    if (filename != nullptr && *filename == name) return &entry;
  }
  return nullptr;
}

core::Result<void> check_drawing_scene(std::string_view bytes) {
  auto scene = core::json::parse(bytes);
  if (!scene) return api_failure(core::ErrorCode::ValidationFailed, "Invalid drawing JSON");
  const std::string* type = core::json::find_string_member(*scene, "type");
  const json* elements = core::json::find_member(*scene, "elements");
  const bool valid = type != nullptr && *type == "excalidraw" && elements != nullptr && elements->is_array();
  if (!valid) return api_failure(core::ErrorCode::ValidationFailed, "Invalid drawing scene");
  return {};
}

}  // namespace

core::Result<void> resolve_candidate_attachment(core::Connection& db, std::string_view memo_id, std::string_view name,
                                                MediaKind kind, const std::optional<Document>& reviewed,
                                                const std::set<std::string>& pending_attachments) {
  std::optional<memo_files::AttachmentRecord> record;
  const json* reviewed_entry = nullptr;
  if (!reviewed) {
    record = QUILLET_TRY(find_live_attachment(db, memo_id, name));
    if (!record) return api_failure(core::ErrorCode::NotFound, "Attachment does not belong to this live memo");
  } else {
    reviewed_entry = find_reviewed_entry(*reviewed, name);
    if (reviewed_entry == nullptr) {
      return api_failure(core::ErrorCode::NotFound, "Media is not owned by the selected reviewed version");
    }
    record = QUILLET_TRY(
        memo_files::read_attachment_entry(attachment_storage(), memo_id, "reviewed", *reviewed_entry, memo_id));
  }

  if (!record->file_facts) {
    if (pending_attachments.contains(std::string(name))) return {};
    return api_failure(core::ErrorCode::NotFound, "Media attachment is unavailable");
  }

  if (kind == MediaKind::Image) {
    if (!record->mime_type.starts_with("image/")) {
      return api_failure(core::ErrorCode::ValidationFailed, "Image must reference an image attachment");
    }
    return {};
  }

  if (!name.ends_with(kDrawingSuffix)) {
    return api_failure(core::ErrorCode::ValidationFailed, "Drawing must use the shared Excalidraw scene contract");
  }
  std::string bytes;
  if (reviewed_entry != nullptr) {
    const std::string* asset = core::json::find_string_member(*reviewed_entry, "asset");
    if (asset == nullptr) return api_failure(core::ErrorCode::NotFound, "Reviewed drawing is unavailable");
    const std::filesystem::path path = QUILLET_TRY(resolve_asset_path(*asset));
    bytes = QUILLET_TRY(read_document_file(path));
  } else {
    std::optional<memo_files::AttachmentRecord> current = QUILLET_TRY(find_live_attachment(db, memo_id, name));
    if (!current) return api_failure(core::ErrorCode::NotFound, "Attachment is unavailable for insertion");
    bytes = QUILLET_TRY(memo_files::read_export_asset(attachment_storage(), std::move(*current))).second;
  }
  return check_drawing_scene(bytes);
}

}  // namespace quillet::documents
