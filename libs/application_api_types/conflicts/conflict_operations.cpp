#include "application_api_types/conflicts/conflict_operations.h"

#include "application_api_types/conflicts/conflicts.h"
#include "application_api_types/contract.h"

namespace quillet::application_api_types {

std::vector<OperationDescriptor> build_conflict_operations() {
  constexpr std::string_view kList =
      "List eligible active provider and live rolling previous-version reviews with opaque identities and "
      "snapshot-bound continuation. Settings, Trash and arbitrary archive/provider paths are excluded.";
  constexpr std::string_view kGet =
      "Inspect an eligible live review, its observed variant versions, complete-content digests, available choices "
      "and related decisions. An ID is never write authority.";
  constexpr std::string_view kRead =
      "Read complete reviewed Markdown or curated metadata using exact variant and review versions, with UTF-8 byte "
      "continuation. An observed missing variant has no content to read. Historical versions do not grant current "
      "memo write authority.";
  constexpr std::string_view kAttachments =
      "List attachments owned by one exact reviewed variant, including missing/corrupt availability. Private "
      "execution traces and arbitrary asset hashes are excluded.";
  constexpr std::string_view kReadAttachment =
      "Read verified bytes of an attachment from the exact reviewed variant, using binary continuation. A known "
      "asset hash alone is insufficient.";
  constexpr std::string_view kPreview =
      "Preview the exact reviewed decision and related decisions. Returns body/settings/related-data impacts and a "
      "token bound to client, choices and current versions. Preview does not save or grant permission.";
  constexpr std::string_view kResolve =
      "Apply an exact previewed review under current repository guards. Select reviewed_variant_id for Local/Delete "
      "when a grouped review has several provider versions, including an absent (missing) copy; other versions "
      "remain pending. Native reviewed-body rules preserve passage-owned records. Dirty human editors block "
      "overwrite; stale versions require rereading. The original idempotency key recovers the committed result "
      "after a lost reply or restart.";

  // Every conflicts operation targets a review and cites no memo; only the resolve writes.
  const auto conflict_spec = [](Effect effect, std::string_view id, std::string_view description, ResultKind result) {
    return uncited_operation(id, description, "conflict", effect, result, ResourceKind::Conflict);
  };
  std::vector<OperationDescriptor> descriptors;
  descriptors.reserve(7);
  descriptors.push_back(
      describe_operation(conflict_spec(Effect::Read, "conflicts.list", kList, ResultKind::ConflictPage),
                         request_contract<ConflictListRequest>(), result_contract<ConflictPage>()));
  descriptors.push_back(describe_operation(conflict_spec(Effect::Read, "conflicts.get", kGet, ResultKind::Conflict),
                                           request_contract<ConflictGetRequest>(),
                                           result_contract<ConflictSnapshot>()));
  descriptors.push_back(
      describe_operation(conflict_spec(Effect::Read, "conflicts.read", kRead, ResultKind::ConflictText),
                         request_contract<ConflictReadRequest>(), result_contract<ConflictText>()));
  descriptors.push_back(describe_operation(
      conflict_spec(Effect::Read, "conflicts.attachments", kAttachments, ResultKind::ConflictAttachments),
      request_contract<ConflictAttachmentListRequest>(), result_contract<ConflictAttachmentPage>()));
  descriptors.push_back(describe_operation(
      conflict_spec(Effect::Read, "conflicts.read_attachment", kReadAttachment, ResultKind::ConflictAsset),
      request_contract<ConflictAssetReadRequest>(), result_contract<ConflictAssetReadResult>()));
  descriptors.push_back(describe_operation(
      conflict_spec(Effect::Read, "conflicts.preview_resolution", kPreview, ResultKind::ConflictPreview),
      request_contract<ConflictPreviewRequest>(), result_contract<ConflictPreview>()));
  descriptors.push_back(
      describe_operation(conflict_spec(Effect::Write, "conflicts.resolve", kResolve, ResultKind::ConflictResolution),
                         request_contract<ConflictResolveRequest>(), result_contract<ConflictResolveResult>()));
  return descriptors;
}

}  // namespace quillet::application_api_types
