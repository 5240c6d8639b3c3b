#include "application_api_types/shared_folders/shared_folder_scope.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::RecordSpec& describe(const AllScope*) {
  static const auto spec = json::record<AllScope>("AllScope", json::closed).build();
  return spec;
}

const json::RecordSpec& describe(const LocalScope*) {
  static const auto spec = json::record<LocalScope>("LocalScope", json::closed).build();
  return spec;
}

const json::RecordSpec& describe(const FoldersScope*) {
  static const auto spec = json::record<FoldersScope>("FoldersScope", json::closed)
                               .field<&FoldersScope::folder_ids>("folder_ids")
                               .build();
  return spec;
}

const json::TaggedSpec& describe(const SharedFolderScope*) {
  static const auto spec = json::tagged<SharedFolderScope>("SharedFolderScope", "kind", json::closed,
                                                           {json::alternative<AllScope>("all"),
                                                            json::alternative<LocalScope>("local"),
                                                            json::alternative<FoldersScope>("folders")})
                               .api_module("shared_folders")
                               .describe_as("Local routing scope. Folder names and IDs are device settings, not "
                                            "document metadata.");
  return spec;
}

}  // namespace quillet::application_api_types
