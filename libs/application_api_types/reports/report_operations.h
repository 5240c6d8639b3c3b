// The catalogue builder of the report domain: paging live agent reports, reading one report, its retained result
// or error and its messages in byte ranges, marking it read and deleting a finished one.
#pragma once

#include <vector>

#include "application_api_types/operation_descriptor.h"

namespace quillet::application_api_types {

// The descriptors of reports.list, reports.get, reports.read, reports.messages, reports.message_read,
// reports.mark_viewed and reports.delete, in this order.
std::vector<OperationDescriptor> build_report_operations();

}  // namespace quillet::application_api_types
