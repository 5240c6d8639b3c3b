// The document fingerprint: one value that tells whether two documents are the same document in the same state,
// without trusting their stored checksums. Purges record it for the version they removed; sync compares with it.
#pragma once

#include <string>

#include "core/error.h"
#include "documents/codec/document.h"

namespace quillet::documents {

// sha256_hex of the compact JSON array [format, kind, id, body, comparison_metadata(document), the metadata's
// "notifications" or null], object members in byte order. The stored checksum takes no part. Fails with "Document
// is not UTF-8" when a text of the document is not UTF-8, since no JSON text can hold it.
core::Result<std::string> document_fingerprint(const Document& document);

}  // namespace quillet::documents
