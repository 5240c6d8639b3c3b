#include "application_api_types/shared_folders/shared_folder_operation_status.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::RecordSpec& describe(const SharedFolderOperationStatus*) {
  using S = SharedFolderOperationStatus;
  static const auto spec = json::record<S>("SharedFolderOperationStatus", json::closed)
                               .api_module("shared_folders")
                               .field<&S::placement>("placement", json::flatten)
                               .field<&S::editor_delivery>("editor_delivery")
                               .field<&S::current_effect>("current_effect")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
