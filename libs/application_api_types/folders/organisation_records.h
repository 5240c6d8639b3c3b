// The records that folder writes share: the guards that name a folder or a folder entry with the revision the
// caller observed, the initial contents of a new folder, the deletion policy, the reorder and memo move
// requests, and the evidence a reorganising write returns about the folders and memos it touched.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "application_api_types/core_types/memo_snapshot.h"
#include "application_api_types/folders/folder_records.h"
#include "application_api_types/selections/memo_precondition.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// A folder and the revision the caller read; "group_root" names the virtual top level (Unfiled). Closed.
struct FolderPrecondition {
  std::string folder_id;
  std::string expected_revision;
  bool operator==(const FolderPrecondition&) const = default;
};
const core::json::RecordSpec& describe(const FolderPrecondition*);

// An entry of a folder (a memo or a folder) and the revision the caller read. Closed.
struct FolderItemPrecondition {
  FolderItem item;
  std::string expected_revision;
  bool operator==(const FolderItemPrecondition&) const = default;
};
const core::json::RecordSpec& describe(const FolderItemPrecondition*);

// The entries a new folder takes over in its creating commit, and the exact folders that hold them now. Closed.
struct FolderCreationContents {
  std::vector<FolderItemPrecondition> items;
  std::vector<FolderPrecondition> sources;
  bool operator==(const FolderCreationContents&) const = default;
};
const core::json::RecordSpec& describe(const FolderCreationContents*);

// What deleting a folder does with what it holds: the two questions of the deletion dialog (memos inside,
// subfolders) answered no/no, yes/no, no/yes, yes/yes.
enum class FolderDeletePolicy { KeepContents, DeleteMemos, DeleteSubfolders, DeleteAll };
const core::json::UnitEnumSpec& describe(const FolderDeletePolicy*);

// The request of `folders.reorder`: the complete new order of a folder's entries. Whether every entry occurs
// exactly once is the operation's check. Closed.
struct FolderReorderRequest {
  std::string folder_id;
  std::string expected_revision;
  std::vector<FolderItemPrecondition> items;
  std::string idempotency_key;
  bool operator==(const FolderReorderRequest&) const = default;
};
const core::json::RecordSpec& describe(const FolderReorderRequest*);

// The request of `memos.move`. `sources` empty: the operation finds the current parents itself; `index` none:
// the moved memos go in front. Both are left out of the canonical form when so. Closed.
struct MemoMoveRequest {
  std::vector<MemoPrecondition> memos;
  std::vector<FolderPrecondition> sources;
  FolderPrecondition destination;
  std::optional<core::json::Size> index;
  std::string idempotency_key;
  bool operator==(const MemoMoveRequest&) const = default;
};
const core::json::RecordSpec& describe(const MemoMoveRequest*);

// Proof that a moved memo's source text and plan inventory are unchanged by the move. Closed.
struct MemoPreservation {
  std::uint32_t version = 1;
  std::string memo_id;
  std::string before_revision;
  std::string revision;
  core::json::Size source_byte_count = 0;
  std::string source_content_digest;  // SHA-256, lower-case hex
  core::json::Size plan_count = 0;
  std::string plans_digest;  // SHA-256 of the plans as one compact JSON array sorted by plan id
  bool operator==(const MemoPreservation&) const = default;
};
const core::json::RecordSpec& describe(const MemoPreservation*);

// The folders and memos a reorganising write reports, as read inside its transaction; `preservations` is left
// out when empty. Closed.
struct OrganizationPostconditions {
  std::vector<FolderSnapshot> folders;
  std::vector<MemoSnapshot> memos;
  bool complete = true;
  std::vector<MemoPreservation> preservations;
  bool operator==(const OrganizationPostconditions&) const = default;
};
const core::json::RecordSpec& describe(const OrganizationPostconditions*);

}  // namespace quillet::application_api_types
