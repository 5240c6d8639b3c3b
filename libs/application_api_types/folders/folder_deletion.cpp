#include "application_api_types/folders/folder_deletion.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kFolderDeletionModule = "folders";
}

const json::RecordSpec& describe(const FolderDeletionEffects*) {
  using E = FolderDeletionEffects;
  static const auto spec = json::record<E>("FolderDeletionEffects", json::open)
                               .api_module(kFolderDeletionModule)
                               .field<&E::deleted_folder_ids>("deleted_folder_ids")
                               .field<&E::deleted_memo_ids>("deleted_memo_ids")
                               .field<&E::unfiled_memo_ids>("unfiled_memo_ids")
                               .field<&E::promoted_folder_ids>("promoted_folder_ids")
                               .field<&E::removed_plan_ids>("removed_plan_ids")
                               .field<&E::retained_report_ids>("retained_report_ids")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const FolderDeletePreviewRequest*) {
  using R = FolderDeletePreviewRequest;
  static const auto spec = json::record<R>("FolderDeletePreviewRequest", json::closed)
                               .api_module(kFolderDeletionModule)
                               .field<&R::folder_id>("folder_id")
                               .field<&R::policy>("policy")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const FolderDeleteImpact*) {
  using I = FolderDeleteImpact;
  static const auto spec = json::record<I>("FolderDeleteImpact", json::open)
                               .api_module(kFolderDeletionModule)
                               .field<&I::folder_id>("folder_id")
                               .field<&I::revision>("revision")
                               .field<&I::policy>("policy")
                               .field<&I::impact_revision>("impact_revision")
                               .field<&I::affected_resources>("affected_resources")
                               .field<&I::effects>("effects", json::flatten)
                               .field<&I::blocked_memo_ids>("blocked_memo_ids")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const FolderDeleteRequest*) {
  using R = FolderDeleteRequest;
  static const auto spec = json::record<R>("FolderDeleteRequest", json::closed)
                               .api_module(kFolderDeletionModule)
                               .field<&R::folder_id>("folder_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::expected_impact_revision>("expected_impact_revision")
                               .field<&R::policy>("policy")
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const FolderDeleteResult*) {
  using R = FolderDeleteResult;
  static const auto spec = json::record<R>("FolderDeleteResult", json::open)
                               .api_module(kFolderDeletionModule)
                               .field<&R::receipt>("receipt", json::flatten)
                               .field<&R::effects>("effects", json::flatten)
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
