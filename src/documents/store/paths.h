// Where documents lie in the document store: the store's root, the file-name stem of an identity and the
// relative path of a document of one kind.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/error.h"
#include "documents/codec/document.h"

namespace quillet::documents {

// The application data directory joined with "document-store". Creates and checks nothing.
std::filesystem::path document_store_dir();

// The identity itself when it is 1 to 128 bytes of ASCII letters, digits, "_" and "-" and, lower-cased, is no
// reserved device name ("con", "prn", "aux", "nul", "com1".."com9", "lpt1".."lpt9"); otherwise "~" followed by
// sha256_hex of the identity exactly as given.
std::string document_file_stem(std::string_view identity);

// "notes/<stem>.md" for kind "note", "runs/<stem>.md" for "run", "folders/<stem>.json" for "folder", and
// "labels/<stem>.json" for every other kind text. Cannot fail.
std::string document_relative_path(std::string_view kind, std::string_view identity);

// The document in the file at `path` (read_document_file, with its size bound), decoded and validated but its
// checksum not verified. Fails with "Invalid document file" (not a regular file, a symbolic link included),
// "Document file is too large", the system's error, or the decoder's error.
core::Result<Document> read_unverified_document(const std::filesystem::path& path);

// True when `id` is not empty, is neither "." nor "..", and holds no "/", no "\", no character U+0000 to U+001F
// and none from U+007F to U+009F. Text that is not valid UTF-8 is not safe.
bool is_safe_document_id(std::string_view id);

}  // namespace quillet::documents
