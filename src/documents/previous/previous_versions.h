// Previous versions: beside the live file of each document, the store keeps at most one earlier state of it at
// "recovery/" + its relative path (notes/<stem>.md, runs/<stem>.md, folders/<stem>.json, labels/<stem>.json). The
// path is the previous version's identity; the file's modification time is when it was saved.
//
// Reading, pairing with the live document, the listing for the recovery view, and the start-up step that drains
// "conflicts/" into previous versions and exchange copies. Everything reads files only, apart from the start-up
// step's one pending batch.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/json/codec.h"
#include "documents/codec/document.h"
#include "documents/shared_folders/placement.h"

namespace quillet::documents {

// The absolute path of recovery/<kind_dir>, also when it does not exist. `kind_dir` must be exactly "notes",
// "runs", "labels" or "folders", and "recovery" and the kind folder, where they exist, must be plain folders
// (looked at without following links): "Invalid previous-version directory" otherwise. Another failure to look is
// returned.
core::Result<std::filesystem::path> previous_version_dir(const std::filesystem::path& store_dir,
                                                         std::string_view kind_dir);

// The document of the previous version at `path` ("recovery/<kind dir>/<file>"): "Invalid previous version path"
// for another form or an unsafe path, the folder checks of previous_version_dir, the file read and verified, and
// "Previous version identity changed" when its kind and id lead to another path.
core::Result<Document> read_previous_version(const std::filesystem::path& store_dir, std::string_view path);

// When the file at `path` was last modified (a link at the last component not followed), as format_rfc3339 writes
// it; none when the system reports a time outside the range of an instant.
core::Result<std::optional<std::string>> previous_version_saved_at(const std::filesystem::path& path);

// A previous version with the live document it belongs to.
struct PreviousComparison {
  Document current;
  Document previous;
  std::string saved_at;
};

// Pairs `previous` with the live document of its kind and id. None when there is no live file, when the previous
// version is a note whose body is blank, or when both are equivalent (documents_equivalent). Fails with "Previous
// version ownership changed" when the live file holds another document, and with its reading error.
core::Result<std::optional<PreviousComparison>> load_previous_comparison(const std::filesystem::path& store_dir,
                                                                         Document previous, std::string saved_at);

// One previous version of a live document as the recovery view lists it.
struct PreviousVersionEntry {
  std::string path;  // "recovery/" + the relative path
  std::string title;  // the live document's title (conflict_title)
  std::string kind;
  std::vector<std::string> types;  // document_types of the previous version
  std::string checksum;            // of the previous version
  std::optional<std::string> current;  // the live document's checksum
  std::optional<std::string> saved_at;  // the file's modification time (format_rfc3339), none when it has none
};
const core::json::RecordSpec& describe(const PreviousVersionEntry*);

// The previous versions of live documents, kind folders in the order notes, folders, labels, runs, sorted by title
// (bytes, stable). Names beginning with "." are passed over (the temporary files of atomic writes); any other entry
// that is not a regular file fails with "Invalid previous-version file", a file whose kind and id lead elsewhere
// with "Previous version identity changed", and one whose live file holds another document with "Previous version
// ownership changed". Entries without a comparison (load_previous_comparison) are left out. One failure fails all.
core::Result<std::vector<PreviousVersionEntry>> list_previous_versions(const std::filesystem::path& store_dir);

// The start-up step over "conflicts/" (nothing when it is not a folder): each regular file that reads and verifies
// as a document leaves the folder. One named "copy-..." goes to "exchange/copies/" unless a file is there already;
// any other becomes the previous version of its document, unless the library's document has the same stable
// checksum, a previous version exists already (which must hold that document: "Previous version identity
// changed"), or a newer copy of the same document is there (modification times; the first listed wins a tie).
// Entries that are no regular file, do not decode, or whose names the store cannot hold (not UTF-8, ":" or "\")
// stay where they are. All changes go through one pending batch; before it nothing changes.
core::Result<void> migrate_conflict_copies(const std::filesystem::path& store_dir, const DocumentMap& current);

}  // namespace quillet::documents
