// The document file format: a memo, run, label or folder as one file of the document store.
//
// Notes and runs are Markdown files: the body, then the envelope "\n\n<!-- qlt-document\n", the metadata JSON
// and the trailer "\n-->\n". Labels and folders are plain JSON files. This is the reading side.
#pragma once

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
  std::string checksum;      // empty when the file carries none
};
// The JSON object of a document file: format, kind, id and metadata required, body and checksum optional
// (empty when absent), nothing else.
const core::json::RecordSpec& describe(const Document*);

// Checks, in this order: format 1 ("Unsupported document format; update the app before importing"), a safe
// identity ("Invalid document identity"), a known kind ("Unknown document kind"), an object as metadata
// ("Invalid document metadata"), no body for labels and folders ("Unexpected Markdown body").
core::Result<void> validate_document(const Document& document);

// Decodes either file form and validates the result; the checksum is read, not verified. Failures: "Document
// is not UTF-8", "Not an application document" (caused by the JSON reader's error), "Incomplete document
// metadata", the JSON reader's own message for envelope metadata, "Unexpected Markdown envelope", or the
// validation message.
core::Result<Document> decode_document(std::string_view bytes);

// The whole content of a document file. A path that is not a regular file (a symbolic link included) fails
// with "Invalid document file"; system failures (not found among them) come back as the system's error.
core::Result<std::string> read_document_file(const std::filesystem::path& path);

}  // namespace quillet::documents
