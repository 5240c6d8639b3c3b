// The catalogue builder of the views domain: open a navigation target, list and observe the mounted views, and
// apply one view action.
#pragma once

#include <vector>

#include "application_api_types/operation_descriptor.h"

namespace quillet::application_api_types {

// The four descriptors, in this order: navigation.open, views.list, views.get, views.update.
std::vector<OperationDescriptor> build_view_operations();

}  // namespace quillet::application_api_types
