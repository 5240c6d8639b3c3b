#include "application_api_types/editor/editor_bridge.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::SingleKeySpec& describe(const EditorWriteOutcome*) {
  static const auto spec = bridge_outcome<std::optional<EditorOperationResult>>("EditorWriteOutcome");
  return spec;
}

const json::SingleKeySpec& describe(const EditorReadOutcome*) {
  static const auto spec = bridge_outcome<std::vector<EditorDraftSnapshot>>("EditorReadOutcome");
  return spec;
}

const json::RecordSpec& describe(const EditorWriteAcknowledgement*) {
  static const auto spec = bridge_acknowledgement<std::optional<EditorOperationResult>>("EditorWriteAcknowledgement");
  return spec;
}

const json::RecordSpec& describe(const EditorReadAcknowledgement*) {
  static const auto spec = bridge_acknowledgement<std::vector<EditorDraftSnapshot>>("EditorReadAcknowledgement");
  return spec;
}

const json::UnitEnumSpec& describe(const EditorScopeDeliveryStatus*) {
  static const auto spec =
      json::unit_enum<EditorScopeDeliveryStatus>("EditorScopeDeliveryStatus", {"applied", "editor_conflict_preserved"});
  return spec;
}

const json::RecordSpec& describe(const EditorScopeDelivery*) {
  using D = EditorScopeDelivery;
  static const auto spec = json::record<D>("EditorScopeDelivery", json::closed)
                               .field<&D::scope>("scope")
                               .field<&D::status>("status")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const EditorChangedAcknowledgement*) {
  using A = EditorChangedAcknowledgement;
  static const auto spec = json::record<A>("EditorChangedAcknowledgement", json::closed)
                               .field<&A::operation_id>("operationId")
                               .field<&A::view_id>("viewId")
                               .field<&A::deliveries>("deliveries")
                               .field<&A::available>("available")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
