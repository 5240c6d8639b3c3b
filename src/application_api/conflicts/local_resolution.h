// Resolving reviews of previous versions ("previous:") and retained editor drafts ("editing:"): the document that
// one choice writes, and the plan of a request of several decisions with its preview token.
//
// Both read the store through a `LocalResolutionStore` and write nothing themselves (a previous-version decision
// first flushes pending document commits); the callers hold the application's database lock and plan twice,
// at preview and again right before applying, so that any change in between gives another token or an error.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "application_api_types/conflicts/conflicts.h"
#include "core/error.h"
#include "core/time.h"
#include "documents/codec/document.h"

namespace quillet::core {
class Connection;
}

namespace quillet::application_api {

// The retained draft an editing review shows.
struct ConflictEditingContext {
  std::string text_layer;  // "source" or "processed"
  std::string draft_owner;
  std::string recovery_id;
  std::string draft_version;
};

// A loaded local review: variant 0 is the local version (in a previous-version review variant 1 is the previous
// version); `other_documents` holds the documents of the variants after the first, in order.
struct LocalConflictReview {
  application_api_types::ConflictSnapshot snapshot;
  documents::Document local_document;
  std::vector<documents::Document> other_documents;
  documents::Document live_document;
  std::optional<ConflictEditingContext> editing;
};

struct ConflictOutcome {
  documents::Document live_document;    // what the outcome was computed from
  documents::Document result_document;  // the complete document to write
};

// One retained draft file to remove, as a store path.
struct RetainedDraftRemoval {
  std::string store_path;
  bool operator==(const RetainedDraftRemoval&) const = default;
};

// What the outcome and the planner read of the store and the database.
class LocalResolutionStore {
 public:
  virtual ~LocalResolutionStore() = default;
  // Replays and commits pending document writes so that the store's files hold them; refused inside a transaction
  // with "Reviewed recovery requires the repository boundary, not a nested SQL transaction".
  virtual core::Result<void> flush_pending_commits() = 0;
  // The bytes of a file of the store ("library/..." or "recovery/..."), none when it does not exist.
  virtual core::Result<std::optional<std::string>> read_store_file(std::string_view store_path) = 0;
  // The review of `conflict_id` at `expected_revision` (the stale error when it moved on).
  virtual core::Result<LocalConflictReview> load_review(std::string_view conflict_id,
                                                        std::string_view expected_revision) = 0;
  // The removals of a retained draft shown at `draft_version` (REVISION_CONFLICT when it changed since).
  virtual core::Result<std::vector<RetainedDraftRemoval>> retained_draft_for_discard(std::string_view owner,
                                                                                     std::string_view recovery_id,
                                                                                     std::string_view draft_version) = 0;
};

// The store's files under `store_dir` and the pending document commits of a database connection that the caller
// holds locked; loading reviews and checking drafts are left to the conflict operations that derive from it.
class StoreFilesResolution : public LocalResolutionStore {
 public:
  StoreFilesResolution(core::Connection& connection, std::filesystem::path store_dir)
      : connection_(connection), store_dir_(std::move(store_dir)) {}
  core::Result<void> flush_pending_commits() override;
  // A path that does not exist is none; a link or another non-regular file is refused ("Invalid document file").
  core::Result<std::optional<std::string>> read_store_file(std::string_view store_path) override;

 private:
  core::Connection& connection_;
  std::filesystem::path store_dir_;
};

// The document one choice writes, or none for "later". Refusals: "both" and "delete" ("This choice does not
// apply to a local conflict"), "remote" naming the local variant ("Choose the opposing version", with repair
// details), a merge on the local variant, automatic or with an expected base ("Local conflicts support an
// observed manual merge"), an unknown variant; for previous versions also a moved previous version or live file
// (STALE_CONFLICT "Previous version changed; reload the comparison" / "Document changed; reload the
// comparison"), no difference left ("There is no earlier edit to compare") and a merge of a non-note ("Only note
// text can be merged").
core::Result<std::optional<ConflictOutcome>> decide_local_conflict(const LocalConflictReview& review,
                                                                  const application_api_types::ConflictChoice& choice,
                                                                  LocalResolutionStore& store,
                                                                  core::UtcInstant now = core::utc_now());

// Everything conflicts.resolve needs to apply the decisions that conflicts.preview_resolution previewed.
struct PreparedConflictResolution {
  application_api_types::ConflictPreview preview;
  std::vector<documents::Document> documents;
  std::vector<std::string> resolved_conflict_ids;
  std::vector<std::string> deferred_conflict_ids;
  std::vector<application_api_types::ConflictOwner> owners;
  std::vector<RetainedDraftRemoval> discarded_drafts;
  std::vector<std::tuple<std::string, std::string, std::string>> saved_bodies;  // memo id, body before, after
  std::vector<std::pair<std::string, std::string>> previous_versions;            // store path, bytes
  std::map<std::string, std::string> expected_checksums;                         // relative path -> checksum
};

// Plans the request's decision and then its related decisions, in that order. Refusals: a conflict id twice
// ("Review each conflict once"), two writing decisions on one owner ("Resolve one version per document in the
// same decision batch"), and whatever loading, deciding or the draft check reports.
core::Result<PreparedConflictResolution> plan_local_conflict_resolution(
    std::string_view client_id, const application_api_types::ConflictDecision& decision,
    const std::vector<application_api_types::ConflictDecision>& related, LocalResolutionStore& store,
    core::UtcInstant now = core::utc_now());

}  // namespace quillet::application_api
