// The catalogue builder of the processing domain.
#pragma once

#include <vector>

#include "application_api_types/operation_descriptor.h"

namespace quillet::application_api_types {

// processing.list, processing.start, processing.status, processing.cancel and processing.read_text, in this order.
std::vector<OperationDescriptor> build_processing_operations();

}  // namespace quillet::application_api_types
