// The catalogue builder of the Shared-folder domain: list the configured Shared folders and the placement of an
// exact memo set, copy or move those memos into a Shared folder, and cancel the remaining work of a move.
#pragma once

#include <vector>

#include "application_api_types/operation_descriptor.h"

namespace quillet::application_api_types {

// The four descriptors: shared_folders.list, memos.copy_to_shared_folder, memos.move_to_shared_folder,
// memos.cancel_shared_folder_move.
std::vector<OperationDescriptor> build_shared_folder_operations();

}  // namespace quillet::application_api_types
