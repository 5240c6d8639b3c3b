#include "application_api_types/editor/editor_contracts.h"

#include "application_api_types/contract.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kEditorModule = "editor";
}

const json::RecordSpec& describe(const EditorApplyRequest*) {
  using R = EditorApplyRequest;
  static const auto spec = json::record<R>("EditorApplyRequest", json::closed)
                               .api_module(kEditorModule)
                               .field<&R::target>("target")
                               .field<&R::candidate>("candidate")
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const EditorSaveRequest*) {
  using R = EditorSaveRequest;
  static const auto spec = json::record<R>("EditorSaveRequest", json::closed)
                               .api_module(kEditorModule)
                               .field<&R::target>("target")
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

const json::UnitEnumSpec& describe(const EditorOperationStatus*) {
  static const auto spec =
      json::unit_enum<EditorOperationStatus>("EditorOperationStatus", {"applied_to_draft", "saved", "save_failed"})
          .api_module(kEditorModule);
  return spec;
}

const json::RecordSpec& describe(const EditorOperationResult*) {
  using R = EditorOperationResult;
  static const auto spec =
      json::record<R>("EditorOperationResult", json::closed)
          .api_module(kEditorModule)
          .field<&R::operation_id>("operation_id")
          .field<&R::status>("status")
          .field<&R::editor_session_id>("editor_session_id")
          .field<&R::draft_revision>("draft_revision")
          .field<&R::base_revision>("base_revision")
          .field<&R::persisted_revision>("persisted_revision")
          .field<&R::dirty>("dirty")
          .field<&R::editing_conflict>(
              "editing_conflict", json::defaulted,
              json::doc("The resulting draft requires explicit retained-version comparison before editing or saving. "
                        "An applied draft is not a saved result."))
          .field<&R::editing_conflict_id>(
              "editing_conflict_id", json::defaulted,
              json::doc("Retained conflict for this working copy, when acknowledged. After recovery.continue use this "
                        "identity, not the original copy's conflict. Reading versions alone does not publish; use "
                        "conflicts.preview_resolution then conflicts.resolve."))
          .field<&R::error>("error")
          .field<&R::editor_delivery>("editor_delivery", json::defaulted)
          .build();
  return spec;
}

const json::RecordSpec& describe(const EditorReadRequest*) {
  using R = EditorReadRequest;
  static const auto spec =
      json::record<R>("EditorReadRequest", json::closed)
          .api_module(kEditorModule)
          .field<&R::memo_id>("memo_id", json::doc("Memo in a matching currently open editor. This read does not open "
                                                   "a closed memo."))
          .field<&R::text_layer>("text_layer", json::defaulted)
          .field<&R::editor_session_id>("editor_session_id")
          .field<&R::expected_draft_revision>("expected_draft_revision")
          .field<&R::expected_selection_revision>(
              "expected_selection_revision", json::defaulted, json::omit_none,
              json::doc("Bind selection ranges independently from persisted annotation IDs."))
          .field<&R::offset>("offset", json::defaulted)
          .field<&R::length>("length")
          .build();
  return spec;
}

const json::UnitEnumSpec& describe(const EditorSnapshotSource*) {
  static const auto spec =
      json::unit_enum<EditorSnapshotSource>("EditorSnapshotSource", {"draft"}).api_module(kEditorModule);
  return spec;
}

const json::UnitEnumSpec& describe(const EditorScope*) {
  static const auto spec =
      json::unit_enum<EditorScope>("EditorScope", {"record-detail", "memo-modal"}).api_module(kEditorModule);
  return spec;
}

const json::RecordSpec& describe(const EditorSelection*) {
  using S = EditorSelection;
  static const auto spec = json::record<S>("EditorSelection", json::closed)
                               .api_module(kEditorModule)
                               .field<&S::selection_revision>("selection_revision")
                               .field<&S::text>("text")
                               .field<&S::offset>("offset")
                               .field<&S::next_offset>("next_offset")
                               .field<&S::selection_id>("selection_id")
                               .field<&S::total_bytes>("total_bytes")
                               .field<&S::truncated>("truncated")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const EditorDraftSnapshot*) {
  using S = EditorDraftSnapshot;
  static const auto spec =
      json::record<S>("EditorDraftSnapshot", json::closed)
          .api_module(kEditorModule)
          .field<&S::editor_session_id>("editor_session_id")
          .field<&S::draft_revision>("draft_revision")
          .field<&S::base_revision>("base_revision")
          .field<&S::scope>("scope")
          .field<&S::dirty>("dirty")
          .field<&S::editing_conflict>("editing_conflict")
          .field<&S::editing_conflict_id>(
              "editing_conflict_id", json::defaulted,
              json::doc("Retained conflict for this working copy, when acknowledged. May differ from the source "
                        "recovery's conflict; review this identity before publication."))
          .field<&S::markdown>("markdown")
          .field<&S::offset>("offset")
          .field<&S::total_bytes>("total_bytes")
          .field<&S::next_offset>("next_offset")
          .field<&S::truncated>("truncated")
          .field<&S::selection>("selection")
          .build();
  return spec;
}

const json::RecordSpec& describe(const EditorDraftPage*) {
  using P = EditorDraftPage;
  static const auto spec = json::record<P>("EditorDraftPage", json::closed)
                               .api_module(kEditorModule)
                               .field<&P::source>("source")
                               .field<&P::memo_id>("memo_id")
                               .field<&P::text_layer>("text_layer")
                               .field<&P::persisted_revision>("persisted_revision")
                               .field<&P::editors>("editors")
                               .build();
  return spec;
}

OperationDescriptor build_editor_read_operation(std::string_view id, std::string_view description,
                                                std::string_view target) {
  return describe_operation({id, description, target, Effect::Read, ResultKind::EditorDraft,
                             ResourceKind::EditorSession, MemoCitationEffect::None, false, false},
                            request_contract<EditorReadRequest>(), result_contract<EditorDraftPage>());
}

}  // namespace quillet::application_api_types
