#include "application_api_types/outputs/write_result.h"

namespace quillet::application_api_types {

const core::json::RecordSpec& describe(const MutationResult*) {
  static const auto spec = core::json::record<MutationResult>("MutationResult", core::json::closed)
                               .api_module("")
                               .field<&MutationResult::operation_id>("operation_id")
                               .field<&MutationResult::affected_ids>("affected_ids")
                               .field<&MutationResult::status>("status")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
