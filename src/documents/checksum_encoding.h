// The checksum of a document: SHA-256, as 64 lower-case hexadecimal digits, of the canonical compact JSON of its
// other five fields, {"body":...,"format":...,"id":...,"kind":...,"metadata":...}, with metadata members in byte
// order and floats in the document form ("100.0", "1e+16"). The stored checksum never covers itself.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"
#include "documents/codec/document.h"

namespace quillet::documents {

// The checksum of `document`, whatever its `checksum` field holds. Does not validate the document.
core::Result<std::string> compute_document_checksum(const Document& document);

// A validated document (format 1) carrying its checksum; the validation error otherwise.
core::Result<Document> make_checksummed_document(std::string_view kind, std::string_view id, nlohmann::json metadata,
                                                 std::string body);

}  // namespace quillet::documents
