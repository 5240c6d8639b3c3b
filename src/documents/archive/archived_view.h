// The read-only view of one stored file of the document store: a document in the Trash, a previous version, a
// conflict copy or a live library document, or a library asset. Attachment references in a note's body are
// rewritten to "qlt-asset-<asset file name>", the name read_asset_payload takes, so the front end can fetch them.
//
// Files only: no database, no lock, nothing written.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/error.h"
#include "core/json/codec.h"

namespace quillet::documents {

struct ArchivedDocument {
  std::string title;
  std::string body;
  std::string kind;
  std::string checksum;
  nlohmann::json metadata;
};
const core::json::RecordSpec& describe(const ArchivedDocument*);

// The view of the file at `path` under `store_dir`. The path must be a safe store path of at least 6 bytes under
// "trash/", "recovery/", "conflicts/" or "library/" ("Invalid document path"). The file is opened once, without
// following a link ("Invalid preview file" for a link or anything but a regular file), and must lie inside the
// store once its folders' links are resolved ("Invalid preview file"). Under "library/assets/": the asset name
// must be valid (resolve_asset_path's errors), and a drawing gives a fenced "excalidraw" block naming it, an image
// (".png", ".jpg", ".jpeg", ".gif", ".webp", ".svg", exact case) "![Attachment](qlt-asset-<name>)", anything else
// "Use Export Backup to open this file in another application"; the asset's bytes are not read. Otherwise the
// document is read (with the document size bound) and verified; a label or folder shows "# " + its title; each
// "files" entry with text "filename" and "asset" has its drawing-block lines and links rewritten (an asset name
// that does not resolve fails the view).
core::Result<ArchivedDocument> read_archived_document(const std::filesystem::path& store_dir, std::string_view path);

}  // namespace quillet::documents
