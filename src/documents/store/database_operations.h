// Operations of the document store on the application database that its neighbours share.
#pragma once

#include <string_view>

#include "core/error.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

// Removes a memo's embedding chunks: the vectors of its chunks in `vec_memo_chunks`, then its `memo_vec_chunk`
// rows. The vector table is virtual, so no cascade reaches it: the chunk rowids are read first and each vector is
// deleted by rowid. A memo without chunks is no error. Runs inside the caller's transaction; the first database
// error ends it (an error while deleting vectors leaves the chunk rows in place).
core::Result<void> delete_memo_vector_chunks(core::Connection& db, std::string_view memo_id);

// Records where the document at `path` first entered the library: "local" or the UUID text of a Shared folder
// (any of the four UUID forms, stored as given). Only a path without an origin gets one, and only then is the
// path marked in `document_routing_dirty`. Fails with "Invalid Shared folder document path" for a path that is
// not one directory ("notes", "runs" with ".md"; "folders", "labels" with ".json") and one file name, and with
// "Invalid document origin" (caused by the UUID parser's error) before anything is written.
core::Result<void> record_document_origin(core::Connection& db, std::string_view path, std::string_view origin);

// The Shared-folder document path rule: exactly "<dir>/<file>" with "notes" or "runs" and a file name ending in
// ".md", or "folders" or "labels" and one ending in ".json"; no "/", "\" or ":" in the file name. Fails with
// "Invalid Shared folder document path".
core::Result<void> validate_shared_folder_document_path(std::string_view path);

}  // namespace quillet::documents
