// The document store's start and the publication of document-file changes.
//
// Opening makes the "document-store" folder ready and records it for the process; publishing applies the file
// changes a caller hands in. The store projects no dirty memos, folders, labels or runs into document files,
// and keeps no device commits and no local state of its own.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/error.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

// Opens the document store under the data directory: creates "document-store" (owner-only) when it is missing
// and requires a directory there, then records that folder as the store of this process. The error of a
// failed open is returned and the recorded folder is left as it was.
core::Result<void> open_document_store();

// The folder recorded by the last successful open_document_store, none before one.
std::optional<std::filesystem::path> opened_document_store_root();

// A change of one file of the store: the path relative to the store's root, and its new content, or none when
// the file is to be removed.
struct DocumentFileChange {
  std::string path;
  std::optional<std::string> content;
};

// A dirty document named by its kind and id.
struct DocumentKey {
  std::string kind;
  std::string id;
};

// Publishes into the opened store, inside the caller's transaction on `c`: the listed file changes (a file
// written through a temporary file and a rename; a removal of a missing file is no error) and the dirty
// documents (`keys`, or every dirty document when none; no document is projected, so these write nothing). After a
// publication that wrote at least one file, notify_documents_saved(). A path that is empty, absolute or holds
// an empty, "." or ".." component fails with "Invalid document store path" before anything is written; a store
// that was not opened fails with "Document storage is not initialized". On an error the caller rolls back.
core::Result<void> publish_dirty_documents(core::Connection& c, const std::vector<DocumentFileChange>& changes,
                                           const std::optional<std::vector<DocumentKey>>& keys = std::nullopt);

// Removes the device-commit files queued for cleanup once the surrounding transaction has committed. The store
// queues no device commits, so it has nothing to do.
void cleanup_device_commits();

// Walks `dir` (depth 0 at the top) and adds to `job_ids` every job id that a retained document there refers to.
// A missing directory adds nothing. Fails on an unreadable entry, a symbolic link ("Retained document link;
// cleanup deferred"), anything but a directory or a regular file ("Retained document is not a regular file;
// cleanup deferred") and a regular file other than ".md" or ".json", or one that does not decode as a document
// ("Unknown retained document layout; cleanup deferred"). The store's retained documents refer to no job, so
// nothing is added.
core::Result<void> collect_retained_job_ids(const std::filesystem::path& dir, int depth, std::set<std::string>& job_ids);

// Appends to `files` the captured-context files of a context manifest at `manifest_path`: `context_files` and
// then the manifest itself. Each must lie directly in the manifest's folder, else "Invalid captured input path".
core::Result<void> context_input_files(const std::vector<std::filesystem::path>& context_files,
                                       const std::filesystem::path& manifest_path,
                                       std::vector<std::filesystem::path>& files);

}  // namespace quillet::documents
