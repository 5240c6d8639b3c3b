// Reviewed deletions: documents the user confirmed for deletion during sync review (removed on another device, or
// labels nothing uses any more) move from the library to the Trash, their rows go, and a deletion intent is
// recorded for each. Every item is checked against the version the user reviewed; an item that no longer matches
// is refused and left in place while the others proceed. Attachments of a deleted note that other notes use pass
// to one of them first, and that note's document is rewritten.
//
// Like an import, the files are committed first (one pending batch) and the rows second, with the database's
// document-commit mark set in between; the database side is rehearsed in a savepoint when there is anything to
// rehearse. Runs on the caller's blocking thread and takes the database lock itself.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/error.h"
#include "documents/import/import.h"
#include "documents/store/store.h"

namespace quillet::core {
class Connection;
}
namespace quillet::db {
class AppDatabase;
}

namespace quillet::documents {

// A deleted owner given to the review hook: "memo", "folder", "report", "tag" or "category", and its id.
struct DeletedOwner {
  std::string kind;
  std::string id;
  bool operator==(const DeletedOwner&) const = default;
};

// Called once inside the rehearsal with the connection and the deleted owners; its writes join the batch.
using ReviewedDeletionHook =
    std::function<core::Result<std::vector<DocumentFileChange>>(core::Connection&, const std::vector<DeletedOwner>&)>;

// Carries out `deletions` (see ReviewedDeletion in import.h) and returns the refused items by path with their
// messages (empty: every item was deleted). Refusals: "Invalid document path", the reader's or decoder's error,
// "Document changed; review deletion again", "Only labels can be removed as unused dependencies", "Invalid label
// kind", "This label is still used by a memo; it was kept", "Invalid document kind". Failures of the whole request,
// with nothing changed: "App database not initialized. Call db::init() first.", "Reviewed deletion requires the
// repository boundary, not a nested SQL transaction", "Duplicate reviewed deletion", "Shared attachment owner is
// unavailable", "Shared attachment owner disappeared", the hook's, the rehearsal's or the staging's error; after
// the batch was committed, the transaction's error with the document-commit mark left set. A request whose items
// are all refused writes nothing. When a note was rewritten, documents-saved is announced.
core::Result<std::map<std::string, std::string>> apply_reviewed_deletions(db::AppDatabase& database,
                                                                          const std::vector<ReviewedDeletion>& deletions,
                                                                          const ReviewedDeletionHook& review_hook = {});
// The same on the process-wide database.
core::Result<std::map<std::string, std::string>> apply_reviewed_deletions(const std::vector<ReviewedDeletion>& deletions,
                                                                          const ReviewedDeletionHook& review_hook = {});

}  // namespace quillet::documents
