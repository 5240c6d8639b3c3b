#include "application_api_types/folders/folder_deletion.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kFolderDeletionModule = "folders";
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
                               .field<&I::deleted_folder_ids>("deleted_folder_ids")
                               .field<&I::deleted_memo_ids>("deleted_memo_ids")
                               .field<&I::unfiled_memo_ids>("unfiled_memo_ids")
                               .field<&I::promoted_folder_ids>("promoted_folder_ids")
                               .field<&I::removed_plan_ids>("removed_plan_ids")
                               .field<&I::retained_report_ids>("retained_report_ids")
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
                               .field<&R::deleted_folder_ids>("deleted_folder_ids")
                               .field<&R::deleted_memo_ids>("deleted_memo_ids")
                               .field<&R::unfiled_memo_ids>("unfiled_memo_ids")
                               .field<&R::promoted_folder_ids>("promoted_folder_ids")
                               .field<&R::removed_plan_ids>("removed_plan_ids")
                               .field<&R::retained_report_ids>("retained_report_ids")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
