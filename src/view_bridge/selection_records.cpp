#include "view_bridge/selection_records.h"

namespace quillet::view_bridge {

namespace json = core::json;

const json::RecordSpec& describe(const NativeMemoSaveOrigin*) {
  using T = NativeMemoSaveOrigin;
  static const auto spec = json::record<T>("NativeMemoSaveOrigin", json::closed)
                               .field<&T::reviewed_conflict_id>("reviewed_conflict_id", json::defaulted)
                               .field<&T::view_id>("view_id")
                               .field<&T::editor_session_id>("editor_session_id")
                               .field<&T::expected_draft_revision>("expected_draft_revision")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const SelectionProducerCapture*) {
  using T = SelectionProducerCapture;
  static const auto spec = json::record<T>("SelectionProducerCapture", json::closed)
                               .field<&T::origin>("origin")
                               .field<&T::base_revision>("base_revision")
                               .field<&T::before_markdown>("before_markdown")
                               .field<&T::text>("text")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const SelectionBegin*) {
  static const auto spec =
      json::record<SelectionBegin>("Begin", json::closed).field<&SelectionBegin::source>("source").build();
  return spec;
}

const json::RecordSpec& describe(const SelectionPrepare*) {
  using T = SelectionPrepare;
  static const auto spec =
      json::record<T>("Prepare", json::closed).field<&T::text>("text").field<&T::operation_id>("operation_id").build();
  return spec;
}

const json::RecordSpec& describe(const SelectionFinish*) {
  using T = SelectionFinish;
  static const auto spec = json::record<T>("Finish", json::closed)
                               .field<&T::operation_id>("operation_id")
                               .field<&T::result>("result")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const SelectionRelease*) {
  static const auto spec = json::record<SelectionRelease>("Release", json::closed).build();
  return spec;
}

const json::TaggedSpec& describe(const SelectionProducerAction*) {
  static const auto spec = json::tagged<SelectionProducerAction>(
      "SelectionProducerAction", "kind", json::closed,
      {json::alternative<SelectionBegin>("begin"), json::alternative<SelectionPrepare>("prepare"),
       json::alternative<SelectionFinish>("finish"), json::alternative<SelectionRelease>("release")});
  return spec;
}

const json::SingleKeySpec& describe(const SelectionProducerOutcome*) {
  static const auto spec =
      application_api_types::bridge_outcome<std::optional<SelectionProducerCapture>>("SelectionProducerOutcome");
  return spec;
}

const json::RecordSpec& describe(const SelectionProducerAcknowledgement*) {
  static const auto spec = application_api_types::bridge_acknowledgement<std::optional<SelectionProducerCapture>>(
      "SelectionProducerAcknowledgement");
  return spec;
}

}  // namespace quillet::view_bridge
