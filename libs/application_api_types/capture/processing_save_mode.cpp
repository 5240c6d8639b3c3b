#include "application_api_types/capture/processing_save_mode.h"

namespace quillet::application_api_types {

const core::json::UnitEnumSpec& describe(const ProcessingSaveMode*) {
  static const auto spec =
      core::json::unit_enum<ProcessingSaveMode>("ProcessingSaveMode", {"review_draft", "saved_memo"})
          .api_module("capture");
  return spec;
}

}  // namespace quillet::application_api_types
