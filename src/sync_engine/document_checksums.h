// The checksums of the store's documents as the database records them, and the front-end notice that documents
// changed outside an ordinary memo write (a restore from the Trash, a synchronisation): the notice compares the
// checksums before and after the change and names what changed.
//
// Both run on the calling thread and take the database lock only for their own read.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"

namespace quillet::db {
class AppDatabase;
}

namespace quillet::sync {

// Store path -> checksum, ordered by path.
using DocumentChecksums = std::map<std::string, std::string>;

// Every row of the document records, read through the storage gate of `database` (its "Document storage is not
// initialized; access is blocked to protect your data" and "App database not initialized. Call db::init() first."
// come back as they are; a pending document commit is replayed first).
core::Result<DocumentChecksums> load_document_checksums(db::AppDatabase& database);

// Sends an event to the front end: its name and its payload (none for a null payload).
using EventSender = std::function<void(std::string_view name, const nlohmann::json* payload)>;

// What changed between `before` and `after`: {"changed": paths new or with another checksum, "deleted": paths
// gone, "changedMemoIds", "deletedMemoIds": the memo ids among them}; null when nothing changed. A note's memo id
// is its file name when the name is the id itself; a note stored under a hashed name is named by the id inside
// its library document, which only a changed note still has.
nlohmann::json document_changes(const DocumentChecksums& before, const DocumentChecksums& after);

// Reloads the checksums (its failure is returned) and, when anything changed since `before`, sends
// "documents-synchronized" with document_changes and then "agent-reports-changed"; nothing when nothing changed.
core::Result<void> notify_documents_synchronized(db::AppDatabase& database, const DocumentChecksums& before,
                                                 const EventSender& send);

}  // namespace quillet::sync
