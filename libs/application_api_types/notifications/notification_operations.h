// The catalogue builder of the notifications domain: read one inbox item, list them, mark a batch read and
// dismiss a batch.
#pragma once

#include <string_view>
#include <vector>

#include "application_api_types/operation_descriptor.h"

namespace quillet::application_api_types {

// The four descriptors, reads first: notifications.get, notifications.list, notifications.mark_read,
// notifications.dismiss.
std::vector<OperationDescriptor> build_notification_operations();

// One batch write of the inbox; the two writes differ only in what follows from the id and the description.
OperationDescriptor build_notification_mutation_operation(std::string_view id, std::string_view description);

}  // namespace quillet::application_api_types
