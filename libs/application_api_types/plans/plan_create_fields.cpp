#include "application_api_types/plans/plan_create_fields.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::RecordSpec& describe(const PlanCreateFields*) {
  using F = PlanCreateFields;
  static const auto spec = json::record<F>("PlanCreateFields", json::closed)
                               .api_module("plans")
                               .field<&F::kind>("kind")
                               .field<&F::due_time>("due_time")
                               .field<&F::alert_minutes>("alert_minutes", json::defaulted)
                               .field<&F::recurrence>("recurrence")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
