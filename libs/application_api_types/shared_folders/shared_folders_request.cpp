#include "application_api_types/shared_folders/shared_folders_request.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::RecordSpec& describe(const SharedFoldersRequest*) {
  static const auto spec = json::record<SharedFoldersRequest>("SharedFoldersRequest", json::closed)
                               .api_module("shared_folders")
                               .field<&SharedFoldersRequest::memo_ids>(
                                   "memo_ids", json::defaulted,
                                   json::doc("Optional exact saved-memo set whose placement revision will guard "
                                             "Copy/Move."))
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
