#include "application_api_types/plans/memo_plan_change.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::RecordSpec& describe(const CreatePlanChange*) {
  using C = CreatePlanChange;
  static const auto spec = json::record<C>("CreatePlanChange", json::closed)
                               .field<&C::target>("target")
                               .field<&C::kind>("kind")
                               .field<&C::due_time>("due_time")
                               .field<&C::alert_minutes>("alert_minutes", json::defaulted)
                               .field<&C::recurrence>("recurrence")
                               .field<&C::custom_action_text>(
                                   "custom_action_text", json::omit_none,
                                   json::doc("Optional instruction for the new agent; reminders do not execute AI."))
                               .build();
  return spec;
}

const json::RecordSpec& describe(const UpdatePlanChange*) {
  using U = UpdatePlanChange;
  static const auto spec = json::record<U>("UpdatePlanChange", json::closed)
                               .field<&U::plan_id>("plan_id")
                               .field<&U::expected_revision>("expected_revision")
                               .field<&U::kind>("kind")
                               .field<&U::due_time>("due_time", json::defaulted)
                               .field<&U::alert_minutes>("alert_minutes")
                               .field<&U::recurrence>("recurrence", json::defaulted)
                               .field<&U::custom_action_text>("custom_action_text", json::defaulted)
                               .build();
  return spec;
}

const json::RecordSpec& describe(const DeletePlanChange*) {
  using D = DeletePlanChange;
  static const auto spec = json::record<D>("DeletePlanChange", json::closed)
                               .field<&D::plan_id>("plan_id")
                               .field<&D::expected_revision>("expected_revision")
                               .build();
  return spec;
}

const json::TaggedSpec& describe(const MemoPlanChange*) {
  static const auto spec =
      json::tagged<MemoPlanChange>(
          "MemoPlanChange", "action", json::closed,
          {json::alternative<CreatePlanChange>("create"), json::alternative<UpdatePlanChange>("update"),
           json::alternative<DeletePlanChange>("delete")})
          .api_module("plans")
          .describe_as(
              "A schedule intent bound to the original memo and (for existing plans) plan\nversions. It cannot change "
              "Active authority or silently select another plan.");
  return spec;
}

}  // namespace quillet::application_api_types
