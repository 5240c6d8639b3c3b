// The pieces the interpreter's repeated-request guard and its dataflow guard are built from: the fingerprint of
// a request, the test that a committed call was acknowledged, the plan-occurrence test, the search for the latest
// observation of a capture or voice interaction a committed start began and whether it ended, and the checks of
// outputs that committed producer waves wrote. All of them only read the scope and the catalogue they are given.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "agent_task/task_records.h"
#include "application_api_types/operation_descriptor.h"

namespace quillet::agent_task::interp {

using application_api_types::OperationDescriptor;

// The operation the agent calls under `tool_name` in `catalogue`, or null.
const OperationDescriptor* find_operation_descriptor(std::span<const OperationDescriptor> catalogue,
                                                     std::string_view tool_name);

// A deep copy with every object's members in ascending byte order of their keys (the order the program's objects
// already keep, so the copy equals its input). Copies with a stack of its own: any depth is safe.
Json canonical_json_copy(const Json& value);

// The SHA-256 (64 lower-case hexadecimal digits) of "[" + the operation id as a JSON string + "," + the request
// as compact JSON + "]", where an operation that requires an idempotency key leaves the request's
// "idempotency_key" out; none for a request that is not an object.
std::optional<std::string> request_intent_fingerprint(const OperationDescriptor& operation, const Json& request);

// Whether the scope value under the call's `out` was produced by a tool of the call's operation and shows the
// status "committed" with the call's `operation_id`.
bool committed_call_acknowledged(const std::map<std::string, ScopeVar>& vars, const CommittedApplicationCall& call,
                                 std::span<const OperationDescriptor> catalogue);

// Whether two plan-occurrence argument sets name the same occurrence: the first has a "plan_id", the second the
// same one, and "instance_date" is absent from both or the same in both.
bool same_plan_occurrence(const std::map<std::string, std::string>& first,
                          const std::map<std::string, std::string>& second);

// An observation of a started capture or voice interaction: the JSON object (borrowed from the scope) and when
// its scope value was written.
struct RunObservation {
  const Json* object = nullptr;
  std::uint32_t written_at = 0;
};

// The latest observation, written after `start`, of the run that `start_operation` ("capture.start" or
// "assistant.voice_start") began under `id_key` = `started_id`; when two share a `written_at`, the later in the
// scope's order wins.
std::optional<RunObservation> latest_run_observation(const Scope& scope, const ScopeVar& start,
                                                     std::string_view start_operation, std::string_view id_key,
                                                     std::string_view started_id,
                                                     std::span<const OperationDescriptor> catalogue);

// Whether the observation's `state_key` member is "completed", "cancelled", "interrupted" or "failed", and for a
// capture also its "microphone_active" is false.
bool observed_run_ended(std::string_view state_key, std::string_view start_operation, const Json& observation);

// Whether some produced output names the variable `name`.
bool is_produced_output_variable(const Scope& scope, std::string_view name);
// Whether every produced output's variable is in the scope, written at the output's generation.
bool produced_outputs_current(const Scope& scope);
// The first checkpoint, when it has format 3 and the plan key of the step; none otherwise. The step's plan key
// is computed only once the first checkpoint's format passed.
const WaveCheckpoint* matching_wave_checkpoint(std::span<const WaveCheckpoint> checkpoints,
                                               const std::function<std::string()>& step_plan_key);
// The refusal text for a step that calls `operation` (none: a step that returns a value).
std::string committed_dataflow_message(std::optional<std::string_view> operation);

}  // namespace quillet::agent_task::interp
