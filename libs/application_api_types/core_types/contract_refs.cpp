#include "application_api_types/core_types/contract_refs.h"

#include <nlohmann/json.hpp>

namespace quillet::application_api_types {

namespace json = core::json;

const json::RecordSpec& describe(const ExportEditorSnapshot*) {
  using S = ExportEditorSnapshot;
  static const auto spec = json::record<S>("ExportEditorSnapshot", json::closed)
                               .api_module("exports")
                               .field<&S::editor_session_id>("editor_session_id")
                               .field<&S::expected_draft_revision>("expected_draft_revision")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const MemoExportSource*) {
  using S = MemoExportSource;
  static const auto spec =
      json::record<S>("MemoExportSource", json::closed)
          .api_module("exports")
          .field<&S::memo_id>("memo_id")
          .field<&S::expected_revision>("expected_revision")
          .field<&S::text_layer>("text_layer", json::defaulted)
          .field<&S::editor_snapshot>("editor_snapshot", json::defaulted, json::omit_none, json::no_schema_default,
                                      json::doc("Capture this complete working version without forcing a Save."))
          .build();
  return spec;
}

const json::RecordSpec& describe(const NotificationPrecondition*) {
  using P = NotificationPrecondition;
  static const auto spec = json::record<P>("NotificationPrecondition", json::closed)
                               .api_module("notifications")
                               .field<&P::notification_id>("notification_id")
                               .field<&P::expected_revision>("expected_revision")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const NotificationMutationRequest*) {
  using R = NotificationMutationRequest;
  static const auto spec = json::record<R>("NotificationMutationRequest", json::closed)
                               .api_module("notifications")
                               .field<&R::items>("items")
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

json::Decoded<std::vector<NotificationPrecondition>> read_notification_preconditions(const nlohmann::json& value) {
  return json::decode_value<std::vector<NotificationPrecondition>>(value);
}

const json::RecordSpec& describe(const ListSelectionRow*) {
  using R = ListSelectionRow;
  static const auto spec = json::record<R>("ListSelectionRow", json::closed)
                               .api_module("list_selection")
                               .field<&R::row_id>("row_id")
                               .field<&R::source>("source")
                               .field<&R::selected>("selected")
                               .field<&R::origin>("origin")
                               .field<&R::notification>("notification")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
