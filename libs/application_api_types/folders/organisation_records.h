// The contracts that guard and carry a reorganisation of the logical folder tree: the revision guard of a folder
// and of a folder's child, the initial contents of a new folder, the reorder and memo move requests, the delete
// policy, and the postconditions a reorganising operation returns with the preservation of each moved memo.
// Every record is closed. The folder id "group_root" names the top level of the tree (Unfiled, for memos); these
// types give it no special meaning.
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

// A folder at the revision the caller last read.
struct FolderPrecondition {
  std::string folder_id;
  std::string expected_revision;
  bool operator==(const FolderPrecondition&) const = default;
};
const core::json::RecordSpec& describe(const FolderPrecondition*);

// A child of a folder (a memo or a folder) at the revision the caller last read.
struct FolderItemPrecondition {
  FolderItem item;
  std::string expected_revision;
  bool operator==(const FolderItemPrecondition&) const = default;
};
const core::json::RecordSpec& describe(const FolderItemPrecondition*);

// The initial members of a new folder, each with its revision, and exactly the folders that hold them now.
struct FolderCreationContents {
  std::vector<FolderItemPrecondition> items;
  std::vector<FolderPrecondition> sources;
  bool operator==(const FolderCreationContents&) const = default;
};
const core::json::RecordSpec& describe(const FolderCreationContents*);

// folders.reorder: the complete new order of a folder's children. The operation checks that every current child
// occurs exactly once; the request only carries them.
struct FolderReorderRequest {
  std::string folder_id;
  std::string expected_revision;
  std::vector<FolderItemPrecondition> items;
  std::string idempotency_key;
  bool operator==(const FolderReorderRequest&) const = default;
};
const core::json::RecordSpec& describe(const FolderReorderRequest*);

// memos.move: saved memos under one destination. No `sources` lets the operation find the current parents
// itself; `index` counts positions after the moved memos are removed from the destination. The canonical form
// leaves out empty sources and an absent index.
struct MemoMoveRequest {
  std::vector<MemoPrecondition> memos;
  std::vector<FolderPrecondition> sources;
  FolderPrecondition destination;
  std::optional<core::json::Size> index;
  std::string idempotency_key;
  bool operator==(const MemoMoveRequest&) const = default;
};
const core::json::RecordSpec& describe(const MemoMoveRequest*);

// What deleting a folder does with its contents: the two choices of the folder deletion dialog.
enum class FolderDeletePolicy { KeepContents, DeleteMemos, DeleteSubfolders, DeleteAll };
const core::json::UnitEnumSpec& describe(const FolderDeletePolicy*);

// The proof that a move changed only a memo's place: its source text and plan inventory measured before and
// after the change, equal.
struct MemoPreservation {
  std::uint32_t version = 1;
  std::string memo_id;
  std::string before_revision;
  std::string revision;
  core::json::Size source_byte_count;
  std::string source_content_digest;  // SHA-256 of the source text, lower-case hex
  core::json::Size plan_count;
  std::string plans_digest;  // SHA-256 of the plan records as one compact JSON array sorted by plan id
  bool operator==(const MemoPreservation&) const = default;
};
const core::json::RecordSpec& describe(const MemoPreservation*);

// The folders and memos whose versions a reorganising result reports, as read after the change and before the
// commit (a bounded number each; `complete` is false when either list stopped there), and the
// preservations of the memos whose state was captured before the change. Empty preservations are left out.
struct OrganizationPostconditions {
  std::vector<FolderSnapshot> folders;
  std::vector<MemoSnapshot> memos;
  bool complete = true;
  std::vector<MemoPreservation> preservations;
  bool operator==(const OrganizationPostconditions&) const = default;
};
const core::json::RecordSpec& describe(const OrganizationPostconditions*);

}  // namespace quillet::application_api_types
