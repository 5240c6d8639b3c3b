// The status of a Copy or Move of saved memos into Shared folders, as it is read back after the operation: the
// receipt's fields at the top level, how the operation reached an open editor, and the Move it started while
// that is known. No array form; a key outside these is refused.
#pragma once

#include <optional>

#include "application_api_types/editor/editor_contracts.h"
#include "application_api_types/shared_folders/shared_folder_placement.h"
#include "application_api_types/shared_folders/shared_folder_snapshots.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

struct SharedFolderOperationStatus {
  SharedFolderPlacementResult placement;
  EditorDeliveryStatus editor_delivery = EditorDeliveryStatus::Pending;
  std::optional<SharedFolderMoveStatus> current_effect;
  bool operator==(const SharedFolderOperationStatus&) const = default;
};
const core::json::RecordSpec& describe(const SharedFolderOperationStatus*);

}  // namespace quillet::application_api_types
