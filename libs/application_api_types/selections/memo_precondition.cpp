#include "application_api_types/selections/memo_precondition.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::RecordSpec& describe(const MemoPrecondition*) {
  static const auto spec = json::record<MemoPrecondition>("MemoPrecondition", json::closed)
                               .api_module("selections")
                               .field<&MemoPrecondition::memo_id>("memo_id")
                               .field<&MemoPrecondition::expected_revision>("expected_revision")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
