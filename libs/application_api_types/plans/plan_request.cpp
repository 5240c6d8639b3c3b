#include "application_api_types/plans/plan_request.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::RecordSpec& describe(const PlanRequest*) {
  static const auto spec = json::record<PlanRequest>("PlanRequest", json::closed)
                               .api_module("plans")
                               .field<&PlanRequest::memo_id>("memo_id")
                               .field<&PlanRequest::plan_id>("plan_id")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
