// Reconciliations that the store's start runs on an existing library before the query index is rebuilt: Trash
// copies and deletion intents of documents the library holds, and attachment files changed since their asset was
// stored. Each collects its file changes and writes them in one pending batch at its end, so a failure before
// that leaves every file of the store as it was.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "documents/shared_folders/placement.h"
#include "documents/store/store.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

// Resolves both in favour of the library: retires the Trash copy of every library document (in path order,
// through the import's retire_trash_copy) and
// drops the deletion intent of every library path whose intent carries no replica removal, rewriting
// "exchange/deletion-intents.json" only when one was dropped. One batch; an empty one writes nothing.
core::Result<void> reconcile_trash_and_deletion_intents(const DocumentMap& library);

// Whether the attachment file at `path` holds other content than `asset`: yes only when the asset cache records
// `asset` for that path and no record matches the file's current size and modification time, or the one that does
// names another asset. A path that is no regular file (links followed), a path the cache does not know, or one it
// records with another asset: no. Database and file errors are returned.
core::Result<bool> attachment_file_changed(core::Connection& c, const std::filesystem::path& path,
                                           std::string_view asset);

// Stores every attachment file changed since its asset was recorded (each file once, drawings with their
// embedded images split), points the notes' entries at the new assets (a drawing also gets its "dependencies"
// anew), rebuilds each changed note with a new checksum and settings stamp, replaces it in `library`, and writes
// the changed notes with their previous versions under "recovery/" in one batch. Fails with "Invalid
// attachments" (a note whose "files" is not a list), "Invalid attachment" (an entry that is not an object with a
// text "filename"), "Invalid attachment name" (a name not in stored form) or the error of what it calls; assets
// stored before a failure stay, no note file is rewritten.
core::Result<void> reconcile_note_attachments(core::Connection& c, DocumentMap& library);

}  // namespace quillet::documents
