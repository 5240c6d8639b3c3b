// Restoring a document from the Trash: it comes back only through the document import, so that its checksum,
// attachments and identity pass the same checks as any incoming document; an identical live copy only costs the
// Trash copy, and a different live document with the same identity refuses the restore.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "core/error.h"
#include "documents/codec/document.h"

namespace quillet::documents {

struct RestoreServices {
  // Imports the restored document into the library and the database under the database lock, as the document
  // import does for one document that replaces no live file and keeps a differing Trash copy as its previous
  // version. Its failure ends the restore.
  std::function<core::Result<void>(const Document& document)> import_document;
  // Tells the front end that documents changed ("documents-synchronized").
  std::function<core::Result<void>()> documents_synchronized;
};

// Restores the Trash copy "trash/" + `path` of the store under `store_dir`. "Invalid document path" for an unsafe
// path; the reading or verification failure of the Trash copy (a missing one gives the system's not-found error).
// With a live file at "library/" + `path`: a different checksum fails with "A different live document already uses
// this identity; resolve that conflict first", the same removes only the Trash copy. Without one: "Invalid Trash
// document" when the copy's kind and id lead to another path, else the import, then the Trash copy's removal in a
// pending batch. Success tells the front end.
core::Result<void> restore_trash_document(const std::filesystem::path& store_dir, std::string_view path,
                                          const RestoreServices& services);

}  // namespace quillet::documents
