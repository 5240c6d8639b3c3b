#include "application_api_types/editor/editor_target.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::RecordSpec& describe(const EditorMutationTarget*) {
  using T = EditorMutationTarget;
  static const auto spec = json::record<T>("EditorMutationTarget", json::closed)
                               .api_module("editor")
                               .field<&T::memo_id>("memo_id")
                               .field<&T::text_layer>("text_layer", json::defaulted)
                               .field<&T::editor_session_id>("editor_session_id")
                               .field<&T::expected_draft_revision>("expected_draft_revision")
                               .field<&T::expected_revision>("expected_revision")
                               .build();
  return spec;
}

const json::UnitEnumSpec& describe(const EditorDeliveryStatus*) {
  static const auto spec = json::unit_enum<EditorDeliveryStatus>(
                               "EditorDeliveryStatus", {"pending", "applied", "editor_conflict_preserved",
                                                        "no_open_editor", "unavailable", "unknown_after_restart"})
                               .api_module("editor")
                               .null_unit_value_only();
  return spec;
}

}  // namespace quillet::application_api_types
