// The catalogue builder of the queue domain: reading the live task queue and controlling one task at a time.
#pragma once

#include <string_view>
#include <vector>

#include "application_api_types/operation_descriptor.h"

namespace quillet::application_api_types {

// The descriptors of queue.list, queue.get, queue.cancel, queue.pause, queue.resume, queue.set_pinned and
// queue.run_now, in this order.
std::vector<OperationDescriptor> build_queue_operations();

// The descriptor of a control that takes a QueueMutationRequest and returns a QueueControlResult: an execute
// operation with both flags, no result resource kind, no memo citation, the preconditions recorded for `id`.
// The target names what the caller sees the control act on ("queue_task", or "processing" for a run).
OperationDescriptor queue_mutation_descriptor(std::string_view id, std::string_view description,
                                              std::string_view target);

}  // namespace quillet::application_api_types
