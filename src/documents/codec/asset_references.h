// Which assets of the document store a document refers to: the attachment entries of its "files" member
// ("asset" and the "dependencies" of drawings) and the top-level "audio" and (not for runs) "trace" members.
// Both readers only read the document; anything malformed is skipped, names are taken exactly as stored.
#pragma once

#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "documents/codec/document.h"

namespace quillet::documents {

// The asset names `document` refers to, in ascending byte order without repeats.
std::vector<std::string> document_asset_references(const Document& document);

// For every asset named by an attachment entry that has a file name ("filename"), as its "asset" or one of its
// "dependencies": the file names of the entries that use it.
std::map<std::string, std::set<std::string>> asset_filename_index(std::span<const Document> documents);

}  // namespace quillet::documents
