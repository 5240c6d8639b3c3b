// Local conflicts of the conflict operations: retained editor drafts ("editing:" ids) and saved previous
// versions ("previous:" ids), resolved into a loaded conflict with an optional check of the expected revision.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "application_api_types/conflicts/conflicts.h"
#include "core/api_error.h"
#include "application_api/conflicts/local_resolution.h"
#include "core/error.h"
#include "documents/conflicts/loaded_conflict.h"

namespace quillet::db {
class AppDatabase;
}

namespace quillet::application_api {

// Resolves `conflict_id` into its loaded conflict. The error is an ApiError carried in the error value
// (core::find_api_error) or a plain failure (file-system and internal errors):
//  - "editing:" ids: the id must be canonical (its own ApiError); a draft that no longer exists is NOT_FOUND
//    "This retained editing conflict is no longer available" with reason "retained_copy_unavailable";
//  - "previous:" ids: INVALID_ARGUMENT "Invalid saved-version review identity" for a token that does not decode,
//    "Invalid saved-version owner" for an owner that is no document, "Noncanonical saved-version review
//    identity" for another encoding of the same owner; then pending document work is committed, and a missing
//    file is NOT_FOUND "There is no supported previous version for this live owner", a file that resolves
//    outside the store is "Invalid previous-version file"; the file is read with read_previous_version and paired
//    with load_previous_comparison (their refusals), and a pair that offers no comparison (a blank earlier note,
//    one equal to the live document, no live document) is the same NOT_FOUND;
//  - any other id: INVALID_ARGUMENT "Invalid saved-version review identity".
// A review whose owner is a memo then checks it with check_memo_reviewable (NOT_FOUND "Live memo not found", NOT_FOUND
// "Review draft expired"). With `expected_revision`, a conflict of another revision is the stale-conflict error.
// This form uses the process-wide database and the store under the data directory.
core::Result<documents::LoadedConflict> load_local_conflict(std::string_view conflict_id,
                                                            const std::optional<std::string>& expected_revision);
// The same with a given database (for its storage gate) and document-store root.
core::Result<documents::LoadedConflict> load_local_conflict(db::AppDatabase& database,
                                                            const std::filesystem::path& store_dir,
                                                            std::string_view conflict_id,
                                                            const std::optional<std::string>& expected_revision);

// The loaded review in the form that the local outcome and the planner read (local_resolution.h): variant 0's
// document as the local document, the later ones as the other documents, the owner's library document as the
// live document and, for an editor-draft review, the draft's text layer, owner and recovery id with the draft's
// version as the review showed it (its revision, the checksum of the draft's document). Fails with "Conflict review has no version to
// compare" for fewer than two variants, and with NOT_FOUND "Live recovery owner no longer exists" (not
// retryable) for a review whose owner has no library document.
core::Result<LocalConflictReview> local_conflict_review(documents::LoadedConflict loaded);

// load_local_conflict, then local_conflict_review; the errors of either.
core::Result<LocalConflictReview> load_local_conflict_review(db::AppDatabase& database,
                                                             const std::filesystem::path& store_dir,
                                                             std::string_view conflict_id,
                                                             const std::optional<std::string>& expected_revision);

// The first variant whose id equals `variant_id` byte for byte, with its content; both point into `conflict`.
struct ConflictVariantRef {
  const application_api_types::ConflictVariant* variant;
  const documents::Document* content;
};
std::expected<ConflictVariantRef, core::ApiError> find_conflict_variant(const documents::LoadedConflict& conflict,
                                                                        std::string_view variant_id);

// The snapshot as the operation's JSON result; the snapshot is consumed.
nlohmann::json write_conflict_result(application_api_types::ConflictSnapshot snapshot);

}  // namespace quillet::application_api
