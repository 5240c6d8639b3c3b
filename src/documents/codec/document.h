// The document file format: a memo, run, label or folder as one file of the document store, and the codec that
// turns a `Document` into file text and file bytes back into a `Document`.
//
// Notes and runs are Markdown files: the body, then the envelope "\n\n<!-- qlt-document\n", the metadata JSON
// (indented, with every "<" and ">" written as "\u003c" and "\u003e") and the trailer "\n-->\n". Labels and
// folders are plain JSON files ending in one line feed. The JSON object holds "checksum" (when asked for),
// "format", "id", "kind" and "metadata", in that order; the body is never a member of a written file.
//
// All functions are pure (the file reader reads its path) and keep no state; any thread may call them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/error.h"
#include "core/json/codec.h"

namespace quillet::documents {

struct Document {
  std::uint32_t format = 1;
  std::string kind;          // "note", "run", "label" or "folder"
  std::string id;
  nlohmann::json metadata;   // a JSON object in every valid document
  std::string body;          // empty for labels and folders
  std::string checksum;      // 64 lower-case hex digits, or empty when the document carries none
};
// The JSON object of a document file: format, kind, id and metadata required, body and checksum optional
// (empty when absent), nothing else.
const core::json::RecordSpec& describe(const Document*);

// The largest document file read_document_file accepts. Document files also come from folders that other
// devices and people fill, and a file is read whole into memory.
inline constexpr std::size_t kMaxDocumentFileBytes = std::size_t{256} << 20;

// Deepest nesting of a document's metadata, the metadata object itself counting as the first level: the
// decoder reads at most 127 levels, and the document object around the metadata takes one of them.
inline constexpr std::size_t kMaxMetadataDepth = 126;

// Whether `id` may name a document: not empty, not "." or "..", and free of "/", "\", U+0000..U+001F and
// U+007F..U+009F. Everything else (spaces, dots elsewhere, any other character) is allowed, at any length.
bool is_valid_document_identity(std::string_view id);

// Checks, in this order: format 1 ("Unsupported document format; update the app before importing"), a valid
// identity ("Invalid document identity"), a known kind ("Unknown document kind"), an object as metadata
// ("Invalid document metadata"), no body for labels and folders ("Unexpected Markdown body"), and metadata no
// deeper than kMaxMetadataDepth ("Document metadata is nested too deeply"), so that every valid document reads
// back once written.
core::Result<void> validate_document(const Document& document);

// The file text of `document`; "checksum" is written only with `include_checksum` (then also when empty). Does
// not validate: callers validate first, or verify the checksum. Fails with "JSON document cannot have a
// Markdown body" for a label or folder with a body, and refuses what the decoder would refuse: "Document
// metadata is nested too deeply", "Document is not UTF-8" (a text of the document is not UTF-8).
core::Result<std::string> encode_document(const Document& document, bool include_checksum);

// Decodes either file form and validates the result; the checksum is read, not verified. Failures: "Document
// is not UTF-8", "Not an application document" (caused by the JSON reader's error), "Incomplete document
// metadata", the JSON reader's own message for envelope metadata, "Unexpected Markdown envelope", or the
// validation message.
core::Result<Document> decode_document(std::string_view bytes);

// The whole content of a document file. A path that is not a regular file (a symbolic link included) fails
// with "Invalid document file", and is never opened in a way that blocks; system failures (not found among
// them) come back as the system's error. A file larger than `max_bytes` fails with "Document file is too
// large" before it is read (or, when it grows while being read, as soon as it passes the bound).
core::Result<std::string> read_document_file(const std::filesystem::path& path,
                                             std::size_t max_bytes = kMaxDocumentFileBytes);

}  // namespace quillet::documents
