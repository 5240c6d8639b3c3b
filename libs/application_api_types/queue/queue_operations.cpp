#include "application_api_types/queue/queue_operations.h"

#include "application_api_types/contract.h"
#include "application_api_types/queue/queue_records.h"

namespace quillet::application_api_types {

namespace {

OperationSpec queue_read_spec(std::string_view id, std::string_view description, std::string_view target,
                              ResultKind kind) {
  return OperationSpec{id,   description, target, Effect::Read, kind, ResourceKind::QueueTask,
                       MemoCitationEffect::None, false, false};
}

OperationSpec queue_control_spec(std::string_view id, std::string_view description, std::string_view target) {
  return OperationSpec{id,   description, target, Effect::Execute, ResultKind::QueueControl, std::nullopt,
                       MemoCitationEffect::None, true, true};
}

}  // namespace

OperationDescriptor queue_mutation_descriptor(std::string_view id, std::string_view description,
                                              std::string_view target) {
  return describe_operation(queue_control_spec(id, description, target), request_contract<QueueMutationRequest>(),
                            result_contract<QueueControlResult>());
}

std::vector<OperationDescriptor> build_queue_operations() {
  constexpr std::string_view kListDescription =
      "Observe current recording, file/subtitle, text/selection and agent queue tasks. Settings-owned indexing is "
      "excluded. Pages bind the current queue generation; --all can visit every task. Paths, model configuration "
      "and credentials are never returned. This is the existing runtime queue, not durable execution history.";
  constexpr std::string_view kGetDescription =
      "Read one current allowed queue task and its control revision. text_preview is abbreviated as in the "
      "scheduler. A disappeared task is unavailable; durable agent outcomes use jobs.get/reports.get.";
  constexpr std::string_view kCancelDescription =
      "Cancel one observed allowed task, preserving saved changes. The receipt commits before interruption. After "
      "acceptance, the exact task's absence from queue.list or queue.get NOT_FOUND confirms removal from the live "
      "queue; stop polling that removed entry. Removal does not certify successful computation or released "
      "resources. Read its associated durable job/report/processing outcome when required. An original retry "
      "never cancels a later execution.";
  constexpr std::string_view kPauseDescription =
      "Accept a versioned pause through the existing queue. Active work releases its model resources while "
      "retaining its queue place. A live microphone capture must be stopped through capture controls. Retry "
      "returns the original acceptance and never pauses later resumed work.";
  constexpr std::string_view kResumeDescription =
      "Resume an observed paused task after its worker/resources have unwound. The common scheduler decides when "
      "it can run. A disappeared task or retained interrupted execution is not relaunched.";
  constexpr std::string_view kPinDescription =
      "Protect or unprotect one observed allowed queue task from automatic eviction. Pinning does not change "
      "priority. Original receipt replay never reverses a later choice.";
  constexpr std::string_view kRunNowDescription =
      "Run an observed waiting task on available resources. With victim, explicitly suspend that exact observed "
      "running execution, retaining its checkpoint and applied effects. No implicit victim is selected. Both "
      "revisions and protected-task policy are checked before acceptance; resources and worker dispatch remain "
      "owned by the existing scheduler.";

  std::vector<OperationDescriptor> descriptors;
  descriptors.reserve(7);
  descriptors.push_back(
      describe_operation(queue_read_spec("queue.list", kListDescription, "queue", ResultKind::QueuePage),
                         request_contract<QueuePageRequest>(), result_contract<QueuePage>()));
  descriptors.push_back(
      describe_operation(queue_read_spec("queue.get", kGetDescription, "queue_task", ResultKind::QueueTask),
                         request_contract<QueueTaskRequest>(), result_contract<QueueTaskSnapshot>()));
  descriptors.push_back(queue_mutation_descriptor("queue.cancel", kCancelDescription, "queue_task"));
  descriptors.push_back(queue_mutation_descriptor("queue.pause", kPauseDescription, "queue_task"));
  descriptors.push_back(queue_mutation_descriptor("queue.resume", kResumeDescription, "queue_task"));
  descriptors.push_back(describe_operation(queue_control_spec("queue.set_pinned", kPinDescription, "queue_task"),
                                           request_contract<QueuePinRequest>(), result_contract<QueueControlResult>()));
  descriptors.push_back(describe_operation(queue_control_spec("queue.run_now", kRunNowDescription, "queue_task"),
                                           request_contract<QueueRunNowRequest>(),
                                           result_contract<QueueControlResult>()));
  return descriptors;
}

}  // namespace quillet::application_api_types
