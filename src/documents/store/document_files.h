// Document files as the store writes and reads them: the encoding of a validated document, and the reading of a
// library file with its checksum verified.
#pragma once

#include <filesystem>
#include <string>

#include "core/error.h"
#include "documents/codec/document.h"

namespace quillet::documents {

// The file form of a valid document without its checksum: for notes and runs the body, the envelope
// "\n\n<!-- qlt-document\n", the indented JSON of format, id, kind and metadata with "<" and ">" escaped, and
// "\n-->\n"; for labels and folders the indented JSON and one line feed. Fails with the validation error.
core::Result<std::string> encode_document_file(const Document& document);

// The document in the file at `path` (read_unverified_document); one that carries a checksum must match it, else
// "Document is incomplete or modified outside the app; import it explicitly".
core::Result<Document> load_document_file(const std::filesystem::path& path);

}  // namespace quillet::documents
