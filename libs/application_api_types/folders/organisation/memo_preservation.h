// The evidence that a reorganising change moved memos without changing them: each moved memo's source text and
// plan inventory measured before the change and again inside its transaction, and the postconditions that the
// change returns with a preservation record for each listed memo.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "application_api_types/core_types/write_results.h"
#include "application_api_types/folders/organisation_records.h"
#include "core/api_error.h"

namespace quillet::application_api_types {

// The most folders and the most memos the postconditions list.
inline constexpr std::size_t kPostconditionEntries = 32;

// The state of one memo that a structural change must leave unchanged: the size and digest of its source text,
// and the count and digest of its plan inventory.
struct MemoPreservedState {
  core::json::Size source_byte_count;
  std::string source_content_digest;
  core::json::Size plan_count;
  std::string plans_digest;
  bool operator==(const MemoPreservedState&) const = default;
};
// `plan_records` are the memo's plans as compact JSON texts, paired with their plan ids, in any order; they are
// digested sorted by plan id (byte order) as one JSON array.
MemoPreservedState memo_preserved_state(std::string_view source_text,
                                        std::vector<std::pair<std::string, std::string>> plan_records);

// A memo's revision and preserved state, captured before a structural change moves it.
struct CapturedMemoState {
  std::string memo_id;
  std::string revision;
  MemoPreservedState state;
};

// What the postconditions read after the change, inside the transaction that makes it.
struct PostconditionReads {
  std::function<FolderSnapshot(std::string_view folder_id)> folder;
  std::function<MemoSnapshot(std::string_view memo_id)> memo;
  std::function<MemoPreservedState(std::string_view memo_id)> preserved_state;
};

// The postconditions of a reorganising change: the folders and memos among the `reported` versions, in their
// order, at most kPostconditionEntries of each (`complete` false when one list was full), and a preservation
// for each listed memo that was captured. Every captured memo is measured again, listed or not; any difference
// refuses the change with VALIDATION_FAILED "Structural changes must preserve memo text and schedules" (not
// retryable, no details), and the caller then commits nothing.
std::expected<OrganizationPostconditions, core::ApiError> organization_postconditions(
    const std::vector<ResourceVersion>& reported, const std::vector<CapturedMemoState>& captured,
    const PostconditionReads& reads);

}  // namespace quillet::application_api_types
