// The catalogue builder of the reads around a memo: resolving an inline reference, paging references, and the
// memo's folder neighbours.
#pragma once

#include <vector>

#include "application_api_types/operation_descriptor.h"

namespace quillet::application_api_types {

// The three descriptors: references.resolve, references.list, memos.neighbors.
std::vector<OperationDescriptor> build_reference_operations();

}  // namespace quillet::application_api_types
