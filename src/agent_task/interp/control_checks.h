// Follow-up checks of the repeated-request guard for controls and report deletions: the identity under which the
// run keeps an application's acknowledgement of a call, whether a committed run's report was deleted by a later
// acknowledged deletion, and whether a committed pause or resume of a job or queue task was answered by a later
// acknowledged control of the opposite class on the same target. They only read what they are given; every failed
// lookup or decode answers no.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "agent_task/task_records.h"
#include "application_api_types/operation_descriptor.h"
#include "application_api_types/operation_results/native_acknowledgement.h"

namespace quillet::agent_task::interp {

// The identity under which an acknowledgement of an operation is kept (application_api_types).
using application_api_types::native_acknowledgement_identity;

// Acknowledgement identity to the position of the acknowledgement; a greater position is later.
using AcknowledgementIndex = std::map<std::string, std::uint32_t, std::less<>>;

// The position of the acknowledged committed deletion of `report_id` that `value` holds, when it is later than
// `earliest`; none otherwise.
std::optional<std::uint32_t> report_deleted_after(
    std::string_view report_id, const AcknowledgementIndex& index, std::uint32_t earliest, const ScopeVar& value,
    std::span<const application_api_types::OperationDescriptor> catalogue);

enum class ControlClass : std::uint8_t { None, Pause, Start };
// "jobs.pause" and "queue.pause" pause; "jobs.resume", "queue.resume" and "queue.run_now" start.
ControlClass control_operation_class(std::string_view operation);

// What a control acted on: a job of a report, or a queue task; neither with an empty identifier.
struct JobControlTarget {
  std::string job_id;
  std::string report_id;
  bool operator==(const JobControlTarget&) const = default;
};
struct QueueTaskControlTarget {
  std::string task_id;
  bool operator==(const QueueTaskControlTarget&) const = default;
};
using ControlTarget = std::variant<JobControlTarget, QueueTaskControlTarget>;

// The target of a committed control call, read from the result it produced; none when the call is no control,
// its value was not produced by a tool of its operation, or the value is not its acceptance.
std::optional<ControlTarget> control_call_target(const std::map<std::string, ScopeVar>& vars,
                                                 const CommittedApplicationCall& call,
                                                 std::span<const application_api_types::OperationDescriptor> catalogue);

// Whether some committed call of the other class (pause against start) was acknowledged later than
// `current_position` and acted on `target`: the same job of the same report, the same queue task, or a queue task
// that a queue snapshot in the scope shows as the agent task of the job's report.
bool later_opposite_control_acknowledged(const Scope& scope, const AcknowledgementIndex& index, ControlClass current,
                                         std::uint32_t current_position, const ControlTarget& target,
                                         std::span<const application_api_types::OperationDescriptor> catalogue);

}  // namespace quillet::agent_task::interp
