// The catalogue builder of the plans domain: listing, reading, creating, updating and deleting plans, listing a
// plan's occurrences and completing or reopening one occurrence.
#pragma once

#include <string_view>
#include <vector>

#include "application_api_types/operation_descriptor.h"

namespace quillet::application_api_types {

// The descriptors of plans.list, plans.get, plans.create, plans.update, plans.delete, plans.occurrences,
// plans.complete and plans.uncomplete, in this order.
std::vector<OperationDescriptor> build_plan_operations();

// The descriptor of a write on one plan occurrence (a PlanCompletionRequest answered by a PlanMutationResult); the
// completion and its reversal differ only in their id and description.
OperationDescriptor make_plan_completion_descriptor(std::string_view id, std::string_view description);

}  // namespace quillet::application_api_types
