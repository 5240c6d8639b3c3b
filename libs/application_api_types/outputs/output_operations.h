// The outputs domain of the catalogue: finding retained capture and processing results, reading them whole or
// in ranges, and applying a pending one to its memo without running a model again.
#pragma once

#include <vector>

#include "application_api_types/operation_descriptor.h"

namespace quillet::application_api_types {

// The descriptors of outputs.list, outputs.get, outputs.read_text and outputs.apply, in this order.
std::vector<OperationDescriptor> build_output_operations();

}  // namespace quillet::application_api_types
