#include "application_api_types/recovery/recovery_operations.h"

#include "application_api_types/contract.h"
#include "application_api_types/editor/editor_contracts.h"
#include "application_api_types/recovery/recovery.h"

namespace quillet::application_api_types {

std::vector<OperationDescriptor> build_recovery_operations() {
  constexpr std::string_view kList =
      "List retained human editor drafts for one live memo, with complete metadata and snapshot-bound pages. There "
      "is no total-copy quota. This is separate from the current working editor and saved previous versions; Trash "
      "is excluded.";
  constexpr std::string_view kGet =
      "Read complete retained editor-draft metadata and original baseline provenance for a live owner. The baseline "
      "is descriptive, not permission to overwrite current work. Use recovery.read for the complete Markdown.";
  constexpr std::string_view kRead =
      "Read exact retained Markdown in complete UTF-8 continuation pages, using the observed copy revision. Does not "
      "save or replace the current editor. An intentional working-editor change uses editor.apply with fresh editor "
      "preconditions.";
  constexpr std::string_view kDiscard =
      "Discard exactly one observed retained editor copy recoverably. Requires a live owner and the copy revision; "
      "it does not change saved or working Markdown. A stable idempotency key recovers the original outcome after "
      "deletion or restart.";
  constexpr std::string_view kContinue =
      "Continue an observed retained copy, with its title and provenance, in an exact clean live editor. Returns an "
      "unsaved draft with editing_conflict=true and editing_conflict_id for its independent working copy. To "
      "publish it, review that returned conflict (not the original source copy), then use "
      "conflicts.preview_resolution and conflicts.resolve; reading versions alone does not enable editor.save. Does "
      "not overwrite saved Markdown or discard the original copy. Requires fresh editor/draft/repository versions "
      "and the copy revision. Session-scoped receipts expire when that editor closes or restarts.";

  const auto recovery_spec = [](std::string_view id, std::string_view description, Effect effect, ResultKind result) {
    return uncited_operation(id, description, "recovery", effect, result, ResourceKind::Recovery);
  };
  // Continuing writes the owner's live editor draft and answers with the editor's own result.
  OperationSpec continue_spec =
      recovery_spec("recovery.continue", kContinue, Effect::Write, ResultKind::EditorOperation);
  continue_spec.target = "editor_draft";
  continue_spec.result_resource_kind = ResourceKind::EditorSession;
  continue_spec.memo_citation_effect = MemoCitationEffect::Edited;

  std::vector<OperationDescriptor> descriptors;
  descriptors.reserve(5);
  descriptors.push_back(
      describe_operation(recovery_spec("recovery.list", kList, Effect::Read, ResultKind::RecoveryPage),
                         request_contract<RecoveryListRequest>(), result_contract<RecoveryPage>()));
  descriptors.push_back(describe_operation(recovery_spec("recovery.get", kGet, Effect::Read, ResultKind::Recovery),
                                           request_contract<RecoveryGetRequest>(),
                                           result_contract<RetainedDraftSnapshot>()));
  descriptors.push_back(
      describe_operation(recovery_spec("recovery.read", kRead, Effect::Read, ResultKind::RecoveryText),
                         request_contract<RecoveryReadRequest>(), result_contract<RecoveryText>()));
  descriptors.push_back(
      describe_operation(recovery_spec("recovery.discard", kDiscard, Effect::Write, ResultKind::RecoveryDiscard),
                         request_contract<RecoveryDiscardRequest>(), result_contract<RecoveryDiscardResult>()));
  descriptors.push_back(describe_operation(continue_spec, request_contract<RecoveryContinueRequest>(),
                                           result_contract<EditorOperationResult>()));
  return descriptors;
}

}  // namespace quillet::application_api_types
