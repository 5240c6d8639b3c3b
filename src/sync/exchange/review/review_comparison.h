// The comparison of one document that folder sync left for the user to review: its copy in the document store's
// library against its copy in the sync folder, the empty comparison of an item no longer under review, the error
// of an active review that no longer exists, and the apply step that records the removals it made.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "application_api_types/conflicts/conflicts.h"
#include "core/api_error.h"
#include "core/error.h"
#include "documents/comparison/comparison_side.h"
#include "documents/review/sync_state.h"
#include "sync/exchange/rules/sync_folder_access.h"

namespace quillet::db {
class AppDatabase;
}

namespace quillet::sync {

using documents::build_comparison_side;
using documents::ComparisonContext;
using documents::ComparisonSide;

struct DocumentComparison {
  std::optional<application_api_types::ConflictSnapshot> review;
  std::optional<ComparisonSide> local;
  std::vector<ComparisonSide> remote;
  std::string connection;  // sha256_hex of the sync folder's root
  bool stale = false;
};

// Reads both copies of the document at `path`, which must be among the state's issues ("This item has no active
// review issue") and a safe relative path (refused with the same message otherwise, before any file is touched).
// The library copy is read through the database's storage gate ("Document storage is not initialized; access is
// blocked to protect your data", "App database not initialized. Call db::init() first.", the replay's and the
// commit's errors); the sync-folder copy, when the folder lists it, with read_sync_document. A copy missing on
// either side is no error. With `with_context`, each side gets the context of its related documents, from the
// library or from the sync folder; only listing the library can fail it. Other failures come back as they are.
core::Result<DocumentComparison> read_review_issue_comparison(SyncFolderAccess& access,
                                                             const documents::FolderSyncState& state,
                                                             std::string_view path, bool with_context,
                                                             db::AppDatabase& database,
                                                             const std::filesystem::path& library_dir);

// The comparison with no side: `connection` the SHA-256 of `root`, `stale` true.
DocumentComparison stale_comparison(std::string_view root);

// NOT_FOUND "Active provider review not found", not retryable, reason "review_unavailable".
core::ApiError provider_review_unavailable_error();

// Runs the sync exchange's apply step `apply(removals)`, which adds a pair of texts for each item it removes, then
// records the removals as deletion intents of the folder with `record(root, removals)`. A failed record fails the
// whole call even though the apply step succeeded.
template <class Apply, class Record>
auto apply_review_and_record_deletions(const documents::FolderSyncState& state, Apply&& apply, Record&& record)
    -> decltype(apply(std::declval<std::vector<std::pair<std::string, std::string>>&>())) {
  std::vector<std::pair<std::string, std::string>> removals;
  auto outcome = apply(removals);
  if (auto recorded = record(std::string_view(state.root), removals); !recorded) {
    return std::unexpected(std::move(recorded).error());
  }
  return outcome;
}

}  // namespace quillet::sync
