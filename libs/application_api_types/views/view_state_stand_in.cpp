#include "application_api_types/views/view_state_stand_in.h"

namespace quillet::application_api_types {

// Open: the members of the full state that this form does not name are skipped.
const core::json::RecordSpec& describe(const ViewState*) {
  static const auto spec = core::json::record<ViewState>("ViewState", core::json::open)
                               .api_module("views")
                               .field<&ViewState::kind>("kind")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
