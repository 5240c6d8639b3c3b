// The catalogue builder of the recovery domain: list, inspect, read, discard and continue retained editor drafts.
#pragma once

#include <vector>

#include "application_api_types/operation_descriptor.h"

namespace quillet::application_api_types {

// The five descriptors, in this order: recovery.list, recovery.get, recovery.read, recovery.discard,
// recovery.continue.
std::vector<OperationDescriptor> build_recovery_operations();

}  // namespace quillet::application_api_types
