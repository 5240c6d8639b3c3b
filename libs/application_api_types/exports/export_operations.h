// The catalogue builder of the export domain: documents.export, which answers with the finished artifact, and
// the operations of the asynchronous export job.
#pragma once

#include <vector>

#include "application_api_types/operation_descriptor.h"

namespace quillet::application_api_types {

// documents.export, exports.start, exports.status, exports.list, exports.release and exports.get, in this order.
std::vector<OperationDescriptor> build_export_operations();

}  // namespace quillet::application_api_types
