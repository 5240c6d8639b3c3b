// The resource observations that one operation output shows, chosen by the shape the operation's catalogue
// descriptor declares for its output (its result kind) and never by the tool name or the arguments. The readers
// only read the output, check it against no schema, and never fail: a missing or oddly typed member, an empty
// identity or an output of an unexpected shape yields fewer observations, and the others are still appended.
// Stateless; they run on the caller's thread, on a list the caller owns exclusively during the call.
#pragma once

#include <nlohmann/json.hpp>

#include "agent_tools/resource_observation.h"
#include "application_api_types/operation_descriptor.h"

namespace quillet::agent_tools {

// Appends, in extraction order, the observations that `output` of the operation described by `descriptor` shows;
// records already in `list` are kept in place. Result kinds that name no resource append nothing.
void observe_output_resources(const application_api_types::OperationDescriptor& descriptor,
                              const nlohmann::json& output, ResourceObservations& list);

// The observations of one operation result as the agent's tool bridge lists them. A mutation result must decode
// as the common result of memo writes, else there are none at all; the memo, folder, label, selection or plan it
// wrote then takes its label from the result's own `memo`, `folder`, `label`, `selection` or `plan` object when
// that object's identity equals the observation's.
ResourceObservations collect_result_observations(const application_api_types::OperationDescriptor& descriptor,
                                                 const nlohmann::json& result);

}  // namespace quillet::agent_tools
