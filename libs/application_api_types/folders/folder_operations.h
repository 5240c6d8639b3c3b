// The catalogue builder of the folder domain: the reads and writes of the logical folder tree, and moving
// saved memos between folders.
#pragma once

#include <vector>

#include "application_api_types/operation_descriptor.h"

namespace quillet::application_api_types {

// The ten descriptors: folders.list, folders.get, folders.contents, folders.create, folders.delete_preview,
// folders.delete, folders.update, folders.move, folders.reorder, memos.move.
std::vector<OperationDescriptor> build_folder_operations();

}  // namespace quillet::application_api_types
