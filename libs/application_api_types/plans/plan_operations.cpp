#include "application_api_types/plans/plan_operations.h"

#include "application_api_types/contract.h"
#include "application_api_types/plans/plan_request.h"
#include "application_api_types/plans/plan_requests.h"

namespace quillet::application_api_types {

namespace {

OperationSpec plan_read_spec(std::string_view id, std::string_view description, std::string_view target,
                             ResultKind kind) {
  return OperationSpec{id,    description, target, Effect::Read, kind, ResourceKind::Plan, MemoCitationEffect::None,
                       false, false};
}

// Every plan write edits its owning memo.
OperationSpec plan_write_spec(std::string_view id, std::string_view description, std::string_view target) {
  return OperationSpec{
      id,   description, target, Effect::Write, ResultKind::Mutation, std::nullopt, MemoCitationEffect::Edited,
      true, true};
}

}  // namespace

OperationDescriptor make_plan_completion_descriptor(std::string_view id, std::string_view description) {
  return describe_operation(plan_write_spec(id, description, "plan_occurrence"),
                            request_contract<PlanCompletionRequest>(), result_contract<PlanMutationResult>());
}

std::vector<OperationDescriptor> build_plan_operations() {
  constexpr std::string_view kListDescription =
      "List live saved-memo schedules, including separate whole/selection reminder and agent plans, with "
      "snapshot-bound pagination.";
  constexpr std::string_view kGetDescription =
      "Read a plan and its owner revision, recurrence, alerts, selection and device-local Active state. The memo "
      "ID must match its live saved owner.";
  constexpr std::string_view kCreateDescription =
      "Create one schedule on a versioned saved memo or its existing selection. Optional custom_action_text sets "
      "the new agent's instruction in the same commit; omission uses its target text. Returns the committed plan "
      "including normalized time, recurrence and alerts. Local times require reject disambiguation; explicit "
      "instants are converted to device-local wall time. New agents are inactive.";
  constexpr std::string_view kUpdateDescription =
      "Update a schedule using current plan and owner revisions. Returns the committed plan state. Omission keeps "
      "fields; explicit clear removes due time/recurrence. Existing completions and reports are retained.";
  constexpr std::string_view kDeleteDescription =
      "Remove one schedule and its schedule notifications. Historical reports remain. Unused selection anchors "
      "are removed with the installed document validator; other plans, comments and links retain them.";
  constexpr std::string_view kOccurrencesDescription =
      "Expand occurrences in an inclusive device-local date window, with current completion state and "
      "pagination. Existing recurrence limits apply; reads never complete or schedule an event.";
  constexpr std::string_view kCompleteDescription =
      "Mark one actual plan occurrence complete using its date and current plan/owner revisions. Does not run an "
      "agent.";
  constexpr std::string_view kUncompleteDescription =
      "Remove one occurrence's completion using its date and current plan/owner revisions. Preserves the schedule "
      "and report history.";

  std::vector<OperationDescriptor> descriptors;
  descriptors.reserve(8);
  descriptors.push_back(
      describe_operation(plan_read_spec("plans.list", kListDescription, "plans", ResultKind::PlanPage),
                         request_contract<PlanPageRequest>(), result_contract<PlanPage>()));
  descriptors.push_back(describe_operation(plan_read_spec("plans.get", kGetDescription, "plan", ResultKind::Plan),
                                           request_contract<PlanRequest>(), result_contract<PlanSnapshot>()));
  descriptors.push_back(describe_operation(plan_write_spec("plans.create", kCreateDescription, "saved_memo"),
                                           request_contract<PlanCreateRequest>(),
                                           result_contract<PlanMutationResult>()));
  descriptors.push_back(describe_operation(plan_write_spec("plans.update", kUpdateDescription, "plan"),
                                           request_contract<PlanUpdateRequest>(),
                                           result_contract<PlanMutationResult>()));
  descriptors.push_back(describe_operation(plan_write_spec("plans.delete", kDeleteDescription, "plan"),
                                           request_contract<PlanMutationRequest>(),
                                           result_contract<PlanMutationResult>()));
  descriptors.push_back(
      describe_operation(plan_read_spec("plans.occurrences", kOccurrencesDescription, "plan", ResultKind::Occurrences),
                         request_contract<PlanOccurrencesRequest>(), result_contract<PlanOccurrences>()));
  descriptors.push_back(make_plan_completion_descriptor("plans.complete", kCompleteDescription));
  descriptors.push_back(make_plan_completion_descriptor("plans.uncomplete", kUncompleteDescription));
  return descriptors;
}

}  // namespace quillet::application_api_types
