// Publishing document files from inside a database transaction, and the process-wide mark of a document
// commit that failed and must be replayed.
//
// This first form publishes the file changes it is handed, each written atomically under the document store
// root (or removed); documents made dirty by database statements, device commits and the notice to the
// front end arrive with the document store.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"

namespace quillet::core {
class Connection;
}
namespace quillet::db {
class AppDatabase;
}

namespace quillet::documents {

// One change of a file of the document store: its path relative to the store root and its new content, or no
// content when the file is removed.
struct DocumentFileChange {
  std::string path;
  std::optional<std::string> content;
};

// Publishes `changes` under the application's document store root (the second form: under `store_dir`), in
// order, and the documents named by `dirty_keys` (none: every dirty document). A path that is empty, absolute
// or has a "." or ".." component fails with "Invalid document path" before anything is written. The first
// failure is returned; the caller then rolls back its transaction and marks a document commit as pending.
core::Result<void> publish_dirty_documents(core::Connection& connection, const std::vector<DocumentFileChange>& changes,
                                           std::optional<std::vector<std::string>> dirty_keys = std::nullopt);
core::Result<void> publish_dirty_documents(const std::filesystem::path& store_dir,
                                           const std::vector<DocumentFileChange>& changes);

// The pending document commit mark of the process: set by a writer whose publication or commit failed,
// cleared by the replay.
void mark_document_commit_pending();
bool document_commit_pending();
void clear_document_commit_pending();

// Removes the device-commit files queued for cleanup once their transaction is committed; callers do not look
// at the outcome. There are no device commits yet, so there is nothing to remove.
void cleanup_device_commits(db::AppDatabase& database);

}  // namespace quillet::documents
