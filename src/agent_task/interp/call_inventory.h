// The tools a task has actually called with success, as the agent's completion facts list them: taken from the
// retained step history and then from the interpreter scope, each as the canonical tool name of its operation.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "agent_task/run_records.h"
#include "agent_task/task_records.h"

namespace quillet::agent_task::interp {

// In this order: for each tool step of `history` without an error and with a non-null full result, then for each
// name of `scope.order` whose variable is in `scope.vars` with a non-null value and a tool source, the tool name
// of the catalogue operation the step or source names (application_api_types::find_operation_descriptor).
// Entries the catalogue does not know are passed over; a name repeats as often as its calls. The names are
// borrowed from the catalogue, which lives for the whole process.
std::vector<std::string_view> successful_call_tool_names(std::span<const StepRecord> history, const Scope& scope);

}  // namespace quillet::agent_task::interp
