#include "application_api_types/folders/folder_records.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kFolderRecordsModule = "folders";
}

const json::RecordSpec& describe(const FolderSnapshot*) {
  using F = FolderSnapshot;
  static const auto spec = json::record<F>("FolderSnapshot", json::open)
                               .api_module(kFolderRecordsModule)
                               .field<&F::folder_id>("folder_id")
                               .field<&F::revision>("revision")
                               .field<&F::name>("name")
                               .field<&F::show_as_single>("show_as_single")
                               .field<&F::parent_folder_id>("parent_folder_id")
                               .field<&F::child_count>("child_count")
                               .field<&F::system_root>("system_root")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const MemoFolderItem*) {
  static const auto spec = json::record<MemoFolderItem>("MemoFolderItem", json::closed)
                               .api_module(kFolderRecordsModule)
                               .field<&MemoFolderItem::memo_id>("memo_id")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const FolderFolderItem*) {
  static const auto spec = json::record<FolderFolderItem>("FolderFolderItem", json::closed)
                               .api_module(kFolderRecordsModule)
                               .field<&FolderFolderItem::folder_id>("folder_id")
                               .build();
  return spec;
}

const json::TaggedSpec& describe(const FolderItem*) {
  static const auto spec = json::tagged<FolderItem>("FolderItem", "kind", json::closed,
                                                    {json::alternative<MemoFolderItem>("memo", "Memo"),
                                                     json::alternative<FolderFolderItem>("folder", "Folder")})
                               .api_module(kFolderRecordsModule);
  return spec;
}

const json::RecordSpec& describe(const FolderChild*) {
  static const auto spec = json::record<FolderChild>("FolderChild", json::closed)
                               .api_module(kFolderRecordsModule)
                               .field<&FolderChild::item>("item")
                               .field<&FolderChild::revision>("revision")
                               .field<&FolderChild::title>("title")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
