// The catalogue builder of the conflicts domain: list, inspect and read reviews and their attachments, preview a
// resolution, and apply it.
#pragma once

#include <vector>

#include "application_api_types/operation_descriptor.h"

namespace quillet::application_api_types {

// The seven descriptors, in this order: conflicts.list, conflicts.get, conflicts.read, conflicts.attachments,
// conflicts.read_attachment, conflicts.preview_resolution, conflicts.resolve.
std::vector<OperationDescriptor> build_conflict_operations();

}  // namespace quillet::application_api_types
