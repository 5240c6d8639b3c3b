// Document areas of the store: "library" (the published documents) and "trash" (deleted ones), each a folder of
// kind folders ("notes", "folders", "labels", "runs") holding one file per document at the relative path its kind
// and identity give. Reading an area checks that each file holds the document its path promises.
//
// The library is read strictly: an unreadable folder or entry, anything but a regular file, a file the reader
// refuses or a document at the wrong path fails the read, and no partial map is returned. Trash is read
// leniently: those faults are logged as warnings and the entry is skipped. A kind folder that does not exist is
// skipped in both; any other failure to look at it is an error, never an empty area. Reads take no lock:
// writers replace files atomically.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "core/error.h"
#include "documents/codec/document.h"
#include "documents/store/records.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

// Reads one document file: load_document_file (verified) or read_unverified_document.
using DocumentReader = std::function<core::Result<Document>(const std::filesystem::path&)>;

// Every document of `document_store_dir()/area`, keyed by its relative path. Entries whose names begin with "."
// are ignored. Failures: "Unexpected item in document storage" (not a regular file), "Document identity does not
// match its path", "Duplicate document identity" (also in Trash), the reader's error or the system's error.
core::Result<DocumentMap> read_document_area(std::string_view area, const DocumentReader& reader);

// The library read with load_document_file: every document decoded and, when it carries a checksum, verified.
core::Result<DocumentMap> load_library_documents();

// The library read as load_library_documents reads it, except that an entry it cannot take (the same failures,
// but "Duplicate document identity" and failures to look at a kind folder or list it, which still fail the read)
// is left out and its path relative to the library ("notes/<name>") maps to the full text of why.
core::Result<std::pair<DocumentMap, std::map<std::string, std::string>>> load_library_documents_for_review();

// For every connected Shared folder of the registry, the paths of `documents` that it must hold.
core::Result<std::map<std::string, std::set<std::string>>> load_shared_folder_contents(core::Connection& c,
                                                                                       const DocumentMap& documents);

}  // namespace quillet::documents
