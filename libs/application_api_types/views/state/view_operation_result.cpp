#include "application_api_types/views/state/view_operation_result.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::UnitEnumSpec& describe(const ViewOperationStatus*) {
  static const auto spec =
      json::unit_enum<ViewOperationStatus>("ViewOperationStatus", {"applied_to_view"}).api_module("views");
  return spec;
}

const json::RecordSpec& describe(const ViewOperationResult*) {
  using R = ViewOperationResult;
  static const auto spec = json::record<R>("ViewOperationResult", json::closed)
                               .api_module("views")
                               .field<&R::operation_id>("operation_id")
                               .field<&R::status>("status")
                               .field<&R::scope>("scope")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
