#include "application_api_types/options/options_contracts.h"

#include "application_api_types/contract.h"
#include "application_api_types/core_types/write_requests.h"
#include "application_api_types/core_types/write_results.h"
#include "application_api_types/plans/plan_request.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::RecordSpec& describe(const ProcessingOptionsPatch*) {
  static const auto spec =
      json::record<ProcessingOptionsPatch>("ProcessingOptionsPatch", json::closed)
          .api_module("options")
          .field<&ProcessingOptionsPatch::use_style>("use_style")
          .field<&ProcessingOptionsPatch::use_translate>("use_translate")
          .field<&ProcessingOptionsPatch::use_subtitles>("use_subtitles")
          .field<&ProcessingOptionsPatch::all_disabled>("all_disabled")
          .field<&ProcessingOptionsPatch::style>(
              "style", json::doc("Omit to retain the style; disabling use_style does not clear this choice."))
          .field<&ProcessingOptionsPatch::target_language>(
              "target_language", json::doc("Supported language code; empty clears the target when translation is off."))
          .field<&ProcessingOptionsPatch::source_language>("source_language", json::defaulted)
          .build();
  return spec;
}

const json::RecordSpec& describe(const MemoOptions*) {
  static const auto spec = json::record<MemoOptions>("MemoOptions", json::open)
                               .api_module("options")
                               .field<&MemoOptions::memo_id>("memo_id")
                               .field<&MemoOptions::revision>("revision")
                               .field<&MemoOptions::processing>("processing")
                               .field<&MemoOptions::custom_action_text>("custom_action_text")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const MemoOptionsUpdateRequest*) {
  static const auto spec = json::record<MemoOptionsUpdateRequest>("MemoOptionsUpdateRequest", json::closed)
                               .api_module("options")
                               .field<&MemoOptionsUpdateRequest::owner>("owner")
                               .field<&MemoOptionsUpdateRequest::processing>("processing", json::defaulted)
                               .field<&MemoOptionsUpdateRequest::custom_action_text>("custom_action_text",
                                                                                     json::defaulted)
                               .field<&MemoOptionsUpdateRequest::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const PlanOptions*) {
  static const auto spec = json::record<PlanOptions>("PlanOptions", json::open)
                               .api_module("options")
                               .field<&PlanOptions::plan_id>("plan_id")
                               .field<&PlanOptions::revision>("revision")
                               .field<&PlanOptions::memo_id>("memo_id")
                               .field<&PlanOptions::owner_revision>("owner_revision")
                               .field<&PlanOptions::target>("target")
                               .field<&PlanOptions::custom_action_text>("custom_action_text")
                               .field<&PlanOptions::action_text_source>("action_text_source")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const PlanOptionsUpdateRequest*) {
  static const auto spec =
      json::record<PlanOptionsUpdateRequest>("PlanOptionsUpdateRequest", json::closed)
          .api_module("options")
          .field<&PlanOptionsUpdateRequest::owner>("owner")
          .field<&PlanOptionsUpdateRequest::plan_id>("plan_id")
          .field<&PlanOptionsUpdateRequest::expected_revision>(
              "expected_revision", json::doc("Options revision from plan_options.get /revision, not plans.get /revision."))
          .field<&PlanOptionsUpdateRequest::custom_action_text>("custom_action_text")
          .field<&PlanOptionsUpdateRequest::idempotency_key>("idempotency_key")
          .build();
  return spec;
}

const json::RecordSpec& describe(const AgentActiveRequest*) {
  static const auto spec = json::record<AgentActiveRequest>("AgentActiveRequest", json::closed)
                               .api_module("options")
                               .field<&AgentActiveRequest::owner>("owner")
                               .field<&AgentActiveRequest::plan_id>("plan_id")
                               .field<&AgentActiveRequest::expected_revision>("expected_revision")
                               .field<&AgentActiveRequest::active>("active")
                               .field<&AgentActiveRequest::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

namespace {

constexpr std::string_view kMemoGetDescription =
    "Read per-memo processing choices and whole-memo custom action text. Provider/model/global Settings fields are "
    "excluded.";
constexpr std::string_view kMemoUpdateDescription =
    "Patch only the supplied per-memo processing choices and custom action text using the current owner revision. "
    "Does not process text, save a draft, schedule work, or change global Settings.";
constexpr std::string_view kPlanGetDescription =
    "Read the custom action override and fallback source for one saved-memo plan. Whole-memo plans share the memo "
    "override; selected-text plans own their independent override.";
constexpr std::string_view kPlanUpdateDescription =
    "Set or clear one plan's custom action override with the options revision from plan_options.get and current "
    "memo revision. A plans.get revision is a different version. Whole-memo targets update the shared memo override; "
    "selection targets update only that plan. Does not run or activate an agent.";
constexpr std::string_view kSetActiveDescription =
    "Set this device's Active state for one agent plan with current owner/plan revisions. Requires a saved owner "
    "and agent kind. Does not launch or cancel a running job.";

OperationSpec options_read(std::string_view id, std::string_view description, std::string_view target,
                           ResultKind kind, ResourceKind resource_kind) {
  return OperationSpec{id,   description, target, Effect::Read, kind, resource_kind, MemoCitationEffect::None,
                       false, false};
}

// The citation effect of a write is left to memo_citation_effect_for.
OperationSpec options_write(std::string_view id, std::string_view description, std::string_view target) {
  return OperationSpec{id, description, target, Effect::Write, ResultKind::Mutation, std::nullopt, std::nullopt,
                       true, true};
}

}  // namespace

std::vector<OperationDescriptor> build_options_operations() {
  const Contract mutation = result_contract<MutationResult>();
  std::vector<OperationDescriptor> descriptors;
  descriptors.reserve(5);
  descriptors.push_back(describe_operation(options_read("memo_options.get", kMemoGetDescription, "memo_options",
                                                        ResultKind::MemoOptions, ResourceKind::Memo),
                                           request_contract<MemoRequest>(), result_contract<MemoOptions>()));
  descriptors.push_back(describe_operation(
      options_write("memo_options.update", kMemoUpdateDescription, "memo_options"),
      request_contract<MemoOptionsUpdateRequest>(), mutation));
  descriptors.push_back(describe_operation(options_read("plan_options.get", kPlanGetDescription, "plan_options",
                                                        ResultKind::PlanOptions, ResourceKind::Plan),
                                           request_contract<PlanRequest>(), result_contract<PlanOptions>()));
  descriptors.push_back(describe_operation(
      options_write("plan_options.update", kPlanUpdateDescription, "plan_options"),
      request_contract<PlanOptionsUpdateRequest>(), mutation));
  descriptors.push_back(describe_operation(options_write("agents.set_active", kSetActiveDescription, "agent_activity"),
                                           request_contract<AgentActiveRequest>(), mutation));
  return descriptors;
}

}  // namespace quillet::application_api_types
