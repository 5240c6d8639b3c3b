#include "agent_task/interp/control_checks.h"

#include "agent_task/interp/committed_calls.h"
#include "application_api_types/queue/queue_records.h"
#include "core/crypto.h"
#include "core/json/codec_io.h"
#include "core/json/members.h"
#include "core/json/write.h"

namespace quillet::agent_task::interp {

namespace api = application_api_types;

namespace {

// The operation whose tool produced `value`, when a tool did and the catalogue knows it.
const api::OperationDescriptor* producing_operation(const ScopeVar& value,
                                                    std::span<const api::OperationDescriptor> catalogue) {
  const auto* tool = std::get_if<ToolSource>(&value.source);
  return tool == nullptr ? nullptr : find_operation_descriptor(catalogue, tool->name);
}

// The members of a job submission result that a job control's target is read from: its four texts are all
// required.
std::optional<JobControlTarget> job_submission_target(const Json& value) {
  const std::string* job_id = core::json::find_string_member(value, "job_id");
  const std::string* report_id = core::json::find_string_member(value, "report_id");
  if (core::json::find_string_member(value, "operation_id") == nullptr ||
      core::json::find_string_member(value, "status") == nullptr || job_id == nullptr || report_id == nullptr)
    return std::nullopt;
  return JobControlTarget{*job_id, *report_id};
}

// The report deletion a value records: its report, status and operation id.
struct ReportDeletion {
  std::string_view report_id;
  std::string_view status;
  std::string_view operation_id;
};
std::optional<ReportDeletion> report_deletion_of(const Json& value) {
  const std::string* report_id = core::json::find_string_member(value, "report_id");
  const std::string* status = core::json::find_string_member(value, "status");
  const std::string* operation_id = core::json::find_string_member(value, "operation_id");
  if (report_id == nullptr || status == nullptr || operation_id == nullptr) return std::nullopt;
  return ReportDeletion{*report_id, *status, *operation_id};
}

std::optional<std::uint32_t> acknowledged_at(const AcknowledgementIndex& index, std::string_view operation,
                                             std::string_view operation_id) {
  auto it = index.find(native_acknowledgement_identity(operation, operation_id));
  if (it == index.end()) return std::nullopt;
  return it->second;
}

// Whether a value of the scope shows the queue task `task_id` as the agent task of `report_id`.
bool snapshot_ties_task_to_report(const Json& snapshot, std::string_view task_id, std::string_view report_id) {
  auto task = core::json::decode_value<api::QueueTaskSnapshot>(snapshot);
  return task && task->kind == api::QueueTaskKind::Agent && task->task_id == task_id && task->report_id &&
         *task->report_id == report_id;
}

bool scope_ties_task_to_report(const Scope& scope, std::string_view task_id, std::string_view report_id,
                               std::span<const api::OperationDescriptor> catalogue) {
  for (const std::string& name : scope.order) {
    auto var = scope.vars.find(name);
    if (var == scope.vars.end()) continue;
    const api::OperationDescriptor* operation = producing_operation(var->second, catalogue);
    if (operation == nullptr) continue;
    const Json& value = var->second.value;
    if (operation->result_kind == api::ResultKind::QueueTask) {
      if (snapshot_ties_task_to_report(value, task_id, report_id)) return true;
    } else if (operation->result_kind == api::ResultKind::QueuePage && value.is_object()) {
      auto items = value.find("items");
      if (items == value.end() || !items->is_array()) continue;
      for (const Json& item : *items) {
        if (snapshot_ties_task_to_report(item, task_id, report_id)) return true;
      }
    }
  }
  return false;
}

bool targets_match(const ControlTarget& a, const ControlTarget& b, const Scope& scope,
                   std::span<const api::OperationDescriptor> catalogue) {
  if (a.index() == b.index()) {
    if (const auto* job = std::get_if<JobControlTarget>(&a)) return *job == std::get<JobControlTarget>(b);
    return std::get<QueueTaskControlTarget>(a) == std::get<QueueTaskControlTarget>(b);
  }
  const auto& job =
      std::holds_alternative<JobControlTarget>(a) ? std::get<JobControlTarget>(a) : std::get<JobControlTarget>(b);
  const auto& task = std::holds_alternative<QueueTaskControlTarget>(a) ? std::get<QueueTaskControlTarget>(a)
                                                                       : std::get<QueueTaskControlTarget>(b);
  return job.job_id == task.task_id && scope_ties_task_to_report(scope, task.task_id, job.report_id, catalogue);
}

}  // namespace

std::optional<std::uint32_t> report_deleted_after(std::string_view report_id, const AcknowledgementIndex& index,
                                                  std::uint32_t earliest, const ScopeVar& value,
                                                  std::span<const api::OperationDescriptor> catalogue) {
  const api::OperationDescriptor* operation = producing_operation(value, catalogue);
  if (operation == nullptr || operation->id != "reports.delete") return std::nullopt;
  auto deletion = report_deletion_of(value.value);
  if (!deletion || deletion->report_id != report_id || deletion->status != "committed" ||
      deletion->operation_id.empty())
    return std::nullopt;
  auto position = acknowledged_at(index, "reports.delete", deletion->operation_id);
  if (!position || *position <= earliest) return std::nullopt;
  return position;
}

ControlClass control_operation_class(std::string_view operation) {
  if (operation == "jobs.pause" || operation == "queue.pause") return ControlClass::Pause;
  if (operation == "jobs.resume" || operation == "queue.resume" || operation == "queue.run_now")
    return ControlClass::Start;
  return ControlClass::None;
}

std::optional<ControlTarget> control_call_target(const std::map<std::string, ScopeVar>& vars,
                                                 const CommittedApplicationCall& call,
                                                 std::span<const api::OperationDescriptor> catalogue) {
  if (control_operation_class(call.operation) == ControlClass::None) return std::nullopt;
  auto var = vars.find(call.out);
  if (var == vars.end()) return std::nullopt;
  const api::OperationDescriptor* operation = producing_operation(var->second, catalogue);
  if (operation == nullptr || operation->id != call.operation) return std::nullopt;
  const Json& value = var->second.value;
  const std::string* operation_id = core::json::find_string_member(value, "operation_id");
  const std::string* status = core::json::find_string_member(value, "status");
  if (operation_id == nullptr || *operation_id != call.operation_id || status == nullptr ||
      (*status != "committed" && *status != "accepted"))
    return std::nullopt;
  if (call.operation.starts_with("jobs.")) {
    auto job = job_submission_target(value);
    if (!job || job->job_id.empty() || job->report_id.empty()) return std::nullopt;
    return ControlTarget(std::move(*job));
  }
  auto queue = core::json::decode_value<api::QueueControlResult>(value);
  if (!queue || queue->task_id.empty()) return std::nullopt;
  return ControlTarget(QueueTaskControlTarget{std::move(queue->task_id)});
}

bool later_opposite_control_acknowledged(const Scope& scope, const AcknowledgementIndex& index, ControlClass current,
                                         std::uint32_t current_position, const ControlTarget& target,
                                         std::span<const api::OperationDescriptor> catalogue) {
  for (const auto& [fingerprint, call] : scope.committed_application_calls) {
    const ControlClass other = control_operation_class(call.operation);
    if (other == ControlClass::None || other == current) continue;
    auto position = acknowledged_at(index, call.operation, call.operation_id);
    if (!position || *position <= current_position) continue;
    auto other_target = control_call_target(scope.vars, call, catalogue);
    if (other_target && targets_match(target, *other_target, scope, catalogue)) return true;
  }
  return false;
}

}  // namespace quillet::agent_task::interp
