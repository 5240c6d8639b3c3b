#include "application_api_types/plans/plan_requests.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kPlanRequestsModule = "plans";
}

const json::RecordSpec& describe(const PlanPageRequest*) {
  using R = PlanPageRequest;
  static const auto spec = json::record<R>("PlanPageRequest", json::closed)
                               .api_module(kPlanRequestsModule)
                               .field<&R::memo_id>("memo_id")
                               .field<&R::kind>("kind")
                               .field<&R::limit>("limit", json::defaulted)
                               .field<&R::cursor>("cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const PlanPage*) {
  static const auto spec = json::record<PlanPage>("PlanPage", json::open)
                               .api_module(kPlanRequestsModule)
                               .field<&PlanPage::items>("items")
                               .field<&PlanPage::next_cursor>("next_cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const PlanCreateRequest*) {
  using R = PlanCreateRequest;
  static const auto spec =
      json::record<R>("PlanCreateRequest", json::closed)
          .api_module(kPlanRequestsModule)
          .field<&R::owner>("owner")
          .field<&R::target>("target")
          .field<&R::kind>("kind")
          .field<&R::due_time>("due_time")
          .field<&R::alert_minutes>("alert_minutes", json::defaulted)
          .field<&R::recurrence>("recurrence")
          .field<&R::custom_action_text>(
              "custom_action_text", json::omit_none,
              json::doc("Optional instruction committed with an agent plan; omission uses its target text."))
          .field<&R::idempotency_key>("idempotency_key")
          .build();
  return spec;
}

const json::RecordSpec& describe(const PlanUpdateRequest*) {
  using R = PlanUpdateRequest;
  static const auto spec = json::record<R>("PlanUpdateRequest", json::closed)
                               .api_module(kPlanRequestsModule)
                               .field<&R::owner>("owner")
                               .field<&R::plan_id>("plan_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::kind>("kind")
                               .field<&R::due_time>("due_time", json::defaulted)
                               .field<&R::alert_minutes>("alert_minutes")
                               .field<&R::recurrence>("recurrence", json::defaulted)
                               .field<&R::custom_action_text>("custom_action_text", json::defaulted)
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const PlanMutationResult*) {
  using R = PlanMutationResult;
  static const auto spec =
      json::record<R>("PlanMutationResult", json::open)
          .api_module(kPlanRequestsModule)
          .describe_as(
              "The plan state committed by this operation, stored with its original receipt.\nHistorical "
              "receipts can omit it; replay must never substitute a later state.")
          .field<&R::receipt>("receipt", json::flatten)
          .field<&R::plan>("plan", json::omit_none)
          .field<&R::body_preservation_proof>("body_preservation_proof", json::omit_none)
          .build();
  return spec;
}

const json::RecordSpec& describe(const PlanMutationRequest*) {
  using R = PlanMutationRequest;
  static const auto spec = json::record<R>("PlanMutationRequest", json::closed)
                               .api_module(kPlanRequestsModule)
                               .field<&R::owner>("owner")
                               .field<&R::plan_id>("plan_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const PlanOccurrencesRequest*) {
  using R = PlanOccurrencesRequest;
  static const auto spec = json::record<R>("PlanOccurrencesRequest", json::closed)
                               .api_module(kPlanRequestsModule)
                               .field<&R::memo_id>("memo_id")
                               .field<&R::plan_id>("plan_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::start_date>("start_date")
                               .field<&R::end_date>("end_date")
                               .field<&R::limit>("limit", json::defaulted)
                               .field<&R::cursor>("cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const PlanCompletionRequest*) {
  using R = PlanCompletionRequest;
  static const auto spec = json::record<R>("PlanCompletionRequest", json::closed)
                               .api_module(kPlanRequestsModule)
                               .field<&R::owner>("owner")
                               .field<&R::plan_id>("plan_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::instance_date>("instance_date")
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const PlanOccurrence*) {
  using R = PlanOccurrence;
  static const auto spec = json::record<R>("PlanOccurrence", json::open)
                               .api_module(kPlanRequestsModule)
                               .field<&R::plan_id>("plan_id")
                               .field<&R::instance_date>("instance_date")
                               .field<&R::completed_at>("completed_at")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const PlanOccurrences*) {
  using R = PlanOccurrences;
  static const auto spec = json::record<R>("PlanOccurrences", json::open)
                               .api_module(kPlanRequestsModule)
                               .field<&R::plan>("plan")
                               .field<&R::items>("items")
                               .field<&R::next_cursor>("next_cursor")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
