// Saved previous versions under the store's "recovery/" area, reviewed as "previous:" conflicts.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/json/codec.h"
#include "documents/codec/document.h"
#include "documents/conflicts/loaded_conflict.h"

namespace quillet::documents {

// The owner of a previous version: its document kind and id.
struct PreviousIdentity {
  std::string kind;
  std::string id;
  bool operator==(const PreviousIdentity&) const = default;
};
// Closed record: both fields required, nothing else.
const core::json::RecordSpec& describe(const PreviousIdentity*);

// The canonical JSON text {"kind":<kind>,"id":<id>}: compact, `kind` first, strings with the standard escapes.
std::string encode_previous_identity(const PreviousIdentity& identity);
// "previous:" followed by base64url without padding of the canonical JSON text.
std::string previous_conflict_id(const PreviousIdentity& identity);

// Reads "recovery/" + a document relative path under `store_dir` as a document. Fails with "Invalid previous
// version path" when the path has another form, with "Previous version identity changed" when the document's
// kind and id give another relative path, and with the reading or decoding failure.
core::Result<Document> read_previous_version_document(const std::filesystem::path& store_dir,
                                                      std::string_view relative_path);

// The review of a previous version against its live owner, the library document of the same kind and id:
// variant "local" ("This device") is the live document, variant "previous" ("Previous saved version") the
// previous version. `modified` (the previous version's modification time) enters the revision. Fails with
// "Invalid previous-version owner" for an identity that names no document, with the live document's reading
// or decoding failure, and with "Previous version ownership changed" when the live document is another one.
core::Result<LoadedConflict> build_previous_version_conflict(const std::filesystem::path& store_dir,
                                                             Document previous, const PreviousIdentity& identity,
                                                             const std::optional<std::string>& modified);

}  // namespace quillet::documents
