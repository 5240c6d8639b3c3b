// The answer of `shared_folders.list`: the configured Shared folders, and for an exact set of saved memos their
// placements, the placement revision that guards a following copy or move, and the moves under way for them.
// No provider location or credential is part of any record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "application_api_types/shared_folders/shared_memo_placement.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// One configured Shared folder; names are local and need not be unique. Closed.
struct SharedFolderSnapshot {
  std::string id;
  std::string name;
  bool connected = false;
  bool paused = false;
  std::vector<std::string> linked_folder_ids;
  bool sync_local = false;  // takes the memos first created on this device
  bool operator==(const SharedFolderSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const SharedFolderSnapshot*);

// The observable state of one move between Shared folders; `errors` is left out when empty. Closed.
struct SharedFolderMoveStatus {
  std::string move_id;
  std::string generation;
  std::string state;  // the move logic's own state word
  std::vector<std::string> completed_folder_ids;
  std::vector<std::string> pending_folder_ids;
  std::vector<std::string> errors;  // why the move cannot advance now
  bool operator==(const SharedFolderMoveStatus&) const = default;
};
const core::json::RecordSpec& describe(const SharedFolderMoveStatus*);

// Closed.
struct SharedFoldersSnapshot {
  std::uint64_t routing_revision = 0;  // bound by a copy or move as `expected_routing_revision`
  std::string placement_revision;      // of the requested memo set; bound as `expected_placement_revision`
  std::vector<SharedFolderSnapshot> folders;
  std::vector<SharedMemoPlacement> memos;
  std::vector<SharedFolderMoveStatus> active_moves;
  bool operator==(const SharedFoldersSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const SharedFoldersSnapshot*);

}  // namespace quillet::application_api_types
