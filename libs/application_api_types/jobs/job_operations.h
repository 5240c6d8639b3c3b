// The catalogue builder of the job and agent-run domain: starting a child agent run, continuing or cancelling an
// agent report's execution, and listing, reading and controlling the resulting jobs.
#pragma once

#include <string_view>
#include <vector>

#include "application_api_types/operation_descriptor.h"

namespace quillet::application_api_types {

// The descriptors of agents.run, agents.correct, agents.cancel, jobs.list, jobs.get, jobs.result_read,
// jobs.input_read, jobs.cancel, jobs.pause, jobs.resume and jobs.set_pinned, in this order.
std::vector<OperationDescriptor> build_job_operations();

// The descriptor of a job control that takes a JobMutationRequest and answers a JobSubmissionResult: an execute
// operation on the target "job" with both flags, no result resource kind and no memo citation.
OperationDescriptor job_control_operation(std::string_view id, std::string_view description);

}  // namespace quillet::application_api_types
