#include "application_api_types/selection_processing/editor_selection_target.h"

namespace quillet::application_api_types {

const core::json::RecordSpec& describe(const EditorSelectionTarget*) {
  static const auto spec =
      core::json::record<EditorSelectionTarget>("EditorSelectionTarget", core::json::closed)
          .api_module("selection_processing")
          .field<&EditorSelectionTarget::target>("target")
          .field<&EditorSelectionTarget::expected_selection_revision>("expected_selection_revision")
          .build();
  return spec;
}

}  // namespace quillet::application_api_types
