// The catalogue builder of the list-selection domain: find the selectable memo lists, read their rows and their
// label choices, and change their checks.
#pragma once

#include <vector>

#include "application_api_types/operation_descriptor.h"

namespace quillet::application_api_types {

// The four descriptors, in this order: list_selection.scopes, list_selection.get, list_selection.choices,
// list_selection.update.
std::vector<OperationDescriptor> build_list_selection_operations();

}  // namespace quillet::application_api_types
