#include "application_api_types/shared_folders/shared_folder_operations.h"

#include "application_api_types/contract.h"
#include "application_api_types/shared_folders/shared_folder_placement.h"
#include "application_api_types/shared_folders/shared_folder_snapshots.h"
#include "application_api_types/shared_folders/shared_folders_request.h"

namespace quillet::application_api_types {

namespace {

// The three writes cite no memo: their receipts place memos without editing them.
OperationSpec shared_folder_write_spec(std::string_view id, std::string_view description) {
  return OperationSpec{id,   description, "shared_placements", Effect::Write, ResultKind::SharedFolderPlacement,
                       std::nullopt, MemoCitationEffect::None, true, true};
}

}  // namespace

std::vector<OperationDescriptor> build_shared_folder_operations() {
  const Contract placement_result = result_contract<SharedFolderPlacementResult>();
  std::vector<OperationDescriptor> descriptors;
  descriptors.reserve(4);
  descriptors.push_back(describe_operation(
      OperationSpec{"shared_folders.list",
                    "List configured Shared folder IDs, local names, connection state and links. Optionally read "
                    "the exact saved-memo set's explicit/effective placements and placement revision for Copy/Move. "
                    "No provider locations or credentials are exposed; names are not unique.",
                    "shared_folders", Effect::Read, ResultKind::SharedFolders, std::nullopt,
                    MemoCitationEffect::None, false, false},
      request_contract<SharedFoldersRequest>(), result_contract<SharedFoldersSnapshot>()));
  descriptors.push_back(describe_operation(
      shared_folder_write_spec(
          "memos.copy_to_shared_folder",
          "Add the same saved memos to a Shared folder, preserving their IDs, local files, other placements and "
          "future shared edits. Read shared_folders.list for the exact memo set and bind its routing/placement "
          "revisions. A successful receipt commits the placement; state=pending_sync refers only to background "
          "provider delivery, not an unfinished placement. Report the saved placement and pending delivery without "
          "claiming remote publication. Paused folders do not publish until resumed. This Copy receipt is "
          "immutable: operations.get cannot poll delivery and has no current_effect. Do not repeat Copy or wait for "
          "this receipt to change. This is not memos.duplicate."),
      request_contract<SharedFolderCopyRequest>(), placement_result));
  descriptors.push_back(describe_operation(
      shared_folder_write_spec(
          "memos.move_to_shared_folder",
          "Move the same saved memos between distinct Shared folder components. Supply the observed source and its "
          "full connected component. A memo with origin_id=local cannot move out of a source component with "
          "sync_local enabled: turn off Local in Settings or use Copy. Source copies are retained until destination "
          "publication is verified. Acceptance is not completed transfer: use operations.get for current_effect. "
          "Other independent placements and local bytes remain."),
      request_contract<SharedFolderMoveRequest>(), placement_result));
  descriptors.push_back(describe_operation(
      shared_folder_write_spec(
          "memos.cancel_shared_folder_move",
          "Cancel remaining work for the exact observed Move generation. Already committed effects are retained and "
          "reported; cancellation does not undo published copies or restore removed source placements. Recover "
          "uncertain acceptance with operations.find/get."),
      request_contract<SharedFolderMoveCancelRequest>(), placement_result));
  return descriptors;
}

}  // namespace quillet::application_api_types
