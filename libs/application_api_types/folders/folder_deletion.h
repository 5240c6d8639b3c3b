// Deleting a logical folder in two steps: a preview of what one policy would do (`folders.delete_preview`),
// then the deletion bound to the folder revision and the impact revision that preview returned
// (`folders.delete`).
#pragma once

#include <string>
#include <vector>

#include "application_api_types/core_types/write_results.h"
#include "application_api_types/folders/organisation_records.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// What a deletion removes, unfiles, promotes and retains, in the handler's order; the preview reports it ahead of
// the deletion and the result after it. Flattened into both. Open.
struct FolderDeletionEffects {
  std::vector<std::string> deleted_folder_ids;
  std::vector<std::string> deleted_memo_ids;
  std::vector<std::string> unfiled_memo_ids;     // memos that stay, left without a folder
  std::vector<std::string> promoted_folder_ids;  // folders that stay, moved out of the deleted one
  std::vector<std::string> removed_plan_ids;
  std::vector<std::string> retained_report_ids;  // agent reports that stay in place
  bool operator==(const FolderDeletionEffects&) const = default;
};
const core::json::RecordSpec& describe(const FolderDeletionEffects*);

// Closed.
struct FolderDeletePreviewRequest {
  std::string folder_id;
  FolderDeletePolicy policy = FolderDeletePolicy::KeepContents;
  bool operator==(const FolderDeletePreviewRequest&) const = default;
};
const core::json::RecordSpec& describe(const FolderDeletePreviewRequest*);

// What the policy would do to the folder. Open.
struct FolderDeleteImpact {
  std::string folder_id;
  std::string revision;  // passed back as `expected_revision`
  FolderDeletePolicy policy = FolderDeletePolicy::KeepContents;
  std::string impact_revision;  // passed back as `expected_impact_revision`, for this policy only
  std::vector<ResourceVersion> affected_resources;
  FolderDeletionEffects effects;
  std::vector<std::string> blocked_memo_ids;  // memos whose active jobs block the deletion
  bool operator==(const FolderDeleteImpact&) const = default;
};
const core::json::RecordSpec& describe(const FolderDeleteImpact*);

// Closed.
struct FolderDeleteRequest {
  std::string folder_id;
  std::string expected_revision;
  std::string expected_impact_revision;
  FolderDeletePolicy policy = FolderDeletePolicy::KeepContents;
  std::string idempotency_key;
  bool operator==(const FolderDeleteRequest&) const = default;
};
const core::json::RecordSpec& describe(const FolderDeleteRequest*);

// The common write result at the top level and what the deletion did. Open.
struct FolderDeleteResult {
  MutationResult receipt;
  FolderDeletionEffects effects;
  bool operator==(const FolderDeleteResult&) const = default;
};
const core::json::RecordSpec& describe(const FolderDeleteResult*);

}  // namespace quillet::application_api_types
