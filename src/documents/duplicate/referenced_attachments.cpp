#include "documents/duplicate/referenced_attachments.h"

#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/api_error.h"
#include "core/files.h"
#include "core/json/members.h"
#include "documents/assets/assets.h"
#include "documents/projection/embedded.h"
#include "documents/store/files.h"
#include "documents/projection/projection.h"
#include "memo_files/attachment_references.h"

namespace quillet::documents {

using nlohmann::json;

core::Result<void> add_referenced_attachments(core::Connection& db, json& metadata, const std::set<std::string>& names) {
  const auto files = metadata.is_object() ? metadata.find("files") : metadata.end();
  if (!metadata.is_object() || files == metadata.end() || !files->is_array()) return core::fail("Invalid attachments");

  std::set<std::string> listed;
  for (const json& entry : *files) {
    if (const std::string* filename = core::json::find_string_member(entry, "filename")) listed.insert(*filename);
  }

  for (const std::string& name : names) {
    if (listed.contains(name)) continue;
    std::vector<json> rows = QUILLET_TRY(sqlite_query_json_rows(
        db,
        "SELECT id,memo_id,filename,original_name,mime_type,created_at FROM memo_files WHERE filename=?1 ORDER BY id "
        "LIMIT 1",
        {name}));
    if (rows.empty()) continue;
    if (imported_file_name(name) != name) {
      return core::api_failure(core::ErrorCode::ValidationFailed, "Repair the shared attachment name before copying");
    }
    json row = std::move(rows.front());
    // The name is a stored file name (no separators, not "." or ".."), so it stays inside the folder.
    // A symbolic link there is never followed: its attachment counts as missing.
    const std::filesystem::path path = memo_files_root() / name;
    std::error_code ec;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec))) {
      const std::string asset = QUILLET_TRY(capture_attachment(db, path, true));
      if (name.size() > 10 && name.ends_with(".excalidraw")) {
        const std::filesystem::path library_file = QUILLET_TRY(resolve_asset_path(asset));
        const std::string drawing = QUILLET_TRY(core::read_regular_file(library_file));
        row["dependencies"] = drawing_asset_references(drawing);
      }
      row["asset"] = asset;
    } else {
      row["asset"] = nullptr;
      row["missing"] = true;
    }
    files->push_back(std::move(row));
  }
  return {};
}

core::Result<void> carry_referenced_attachments(core::Connection& db, json& memo, std::string_view text) {
  std::set<std::string> names = memo_files::referenced_attachment_names(text);
  if (const json* fields = core::json::find_member(memo, "memo")) {
    for (const char* key : {"source_text", "processed_text"}) {
      if (const std::string* layer = core::json::find_string_member(*fields, key)) {
        names.merge(memo_files::referenced_attachment_names(*layer));
      }
    }
  }
  return add_referenced_attachments(db, memo, names);
}

}  // namespace quillet::documents
