// What a republished item's change amounts to and what it leaves behind: whether there is anything to write,
// whether only volatile members changed, the previous version to keep under "recovery/", the attachment assets
// the previous version used and the new one no longer does, and the validated file text of a document.
//
// All are pure functions of their arguments and the caller's own queue and map; they touch no file and no
// database.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/error.h"
#include "documents/codec/document.h"

namespace quillet::documents {

// Pending file writes of one publication, in order: (path relative to the document store, file content).
using DocumentWriteQueue = std::vector<std::pair<std::string, std::string>>;

// Asset name to the attachment file names that used it, both in ascending byte order.
using ReleasedAssets = std::map<std::string, std::set<std::string>>;

// True when format, kind, id, body (byte for byte) and metadata (as JSON values, 1 differing from 1.0) are equal;
// the checksums are not compared.
bool documents_identical(const Document& a, const Document& b);

// True when only members that version comparison leaves out changed, "notifications" excepted: the kinds are
// equal and one of "note", "label" and "folder" (two runs never qualify), ids, formats and bodies are equal,
// "notifications" is absent from both or equal in both, and the comparison metadata are equal.
bool only_volatile_changes(const Document& previous, const Document& next);

// Queues `previous`, validated and encoded without checksum, at "recovery/" + its relative path, unless it is a
// note whose body is empty or white space only, or it is equivalent to `next`. A validation or encoding error is
// returned and nothing is queued.
core::Result<void> keep_previous_version(const Document& previous, const Document& next, DocumentWriteQueue& queue);

// Adds to `released` each asset that `previous` referenced and `next` no longer uses for the same files: not
// referenced by `next` at all, or no longer used by every file name that used it in `previous`. A released asset
// carries the file names `previous` used it for (none for one named only by "audio" or "trace"). A device-only
// `previous` releases nothing. Accumulates over calls.
void collect_released_assets(ReleasedAssets& released, const Document& previous, const Document& next);

// The library file text of `document`: validated, then encoded without checksum; the first error is returned.
core::Result<std::string> encode_valid_document(const Document& document);

}  // namespace quillet::documents
