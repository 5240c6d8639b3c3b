// Placing saved memos in Shared folders: the copy, move and cancel requests and the result all three answer
// with. The requests carry the revisions read from `shared_folders.list`; comparing them, and checking the memo
// set, is the operations' work.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "application_api_types/shared_folders/shared_memo_placement.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// The request of `memos.copy_to_shared_folder`. Closed; every member required.
struct SharedFolderCopyRequest {
  std::vector<std::string> memo_ids;
  std::string destination_folder_id;
  std::uint64_t expected_routing_revision = 0;
  std::string expected_placement_revision;
  std::string idempotency_key;
  bool operator==(const SharedFolderCopyRequest&) const = default;
};
const core::json::RecordSpec& describe(const SharedFolderCopyRequest*);

// The request of `memos.move_to_shared_folder`. Closed; every member required.
struct SharedFolderMoveRequest {
  std::vector<std::string> memo_ids;
  std::string destination_folder_id;
  std::string source_folder_id;
  std::vector<std::string> reviewed_source_folder_ids;  // the source's whole connected component
  std::uint64_t expected_routing_revision = 0;
  std::string expected_placement_revision;
  std::string idempotency_key;
  bool operator==(const SharedFolderMoveRequest&) const = default;
};
const core::json::RecordSpec& describe(const SharedFolderMoveRequest*);

// The request of `memos.cancel_shared_folder_move`. Closed; every member required.
struct SharedFolderMoveCancelRequest {
  std::string move_id;
  std::string expected_generation;
  std::string idempotency_key;
  bool operator==(const SharedFolderMoveCancelRequest&) const = default;
};
const core::json::RecordSpec& describe(const SharedFolderMoveCancelRequest*);

// Closed. `move_id` and `generation` are none without a move and then written as null.
struct SharedFolderPlacementResult {
  std::string operation_id;
  std::vector<std::string> memo_ids;
  std::optional<std::string> move_id;
  std::optional<std::string> generation;
  std::string state;  // e.g. "pending_sync": background delivery outstanding
  std::uint64_t routing_revision = 0;
  std::string placement_revision;
  std::vector<SharedMemoPlacement> memos;
  std::vector<std::string> completed_folder_ids;
  std::vector<std::string> pending_folder_ids;
  bool operator==(const SharedFolderPlacementResult&) const = default;
};
const core::json::RecordSpec& describe(const SharedFolderPlacementResult*);

}  // namespace quillet::application_api_types
