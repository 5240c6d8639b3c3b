#include "application_api_types/folders/folder_reads.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kFolderReadsModule = "folders";
}

const json::RecordSpec& describe(const FolderPageRequest*) {
  using R = FolderPageRequest;
  static const auto spec = json::record<R>("FolderPageRequest", json::closed)
                               .api_module(kFolderReadsModule)
                               .field<&R::parent_folder_id>("parent_folder_id")
                               .field<&R::query>("query")
                               .field<&R::limit>("limit", json::defaulted)
                               .field<&R::cursor>("cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const FolderRequest*) {
  static const auto spec = json::record<FolderRequest>("FolderRequest", json::closed)
                               .api_module(kFolderReadsModule)
                               .field<&FolderRequest::folder_id>("folder_id")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const FolderContentsRequest*) {
  using R = FolderContentsRequest;
  static const auto spec = json::record<R>("FolderContentsRequest", json::closed)
                               .api_module(kFolderReadsModule)
                               .field<&R::folder_id>("folder_id")
                               .field<&R::limit>("limit", json::defaulted)
                               .field<&R::cursor>("cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const FolderPage*) {
  static const auto spec = json::record<FolderPage>("FolderPage", json::open)
                               .api_module(kFolderReadsModule)
                               .field<&FolderPage::items>("items")
                               .field<&FolderPage::next_cursor>("next_cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const FolderContents*) {
  static const auto spec = json::record<FolderContents>("FolderContents", json::open)
                               .api_module(kFolderReadsModule)
                               .field<&FolderContents::folder>("folder")
                               .field<&FolderContents::items>("items")
                               .field<&FolderContents::next_cursor>("next_cursor")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
