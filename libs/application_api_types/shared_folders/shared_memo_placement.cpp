#include "application_api_types/shared_folders/shared_memo_placement.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::RecordSpec& describe(const SharedMemoPlacement*) {
  using P = SharedMemoPlacement;
  static const auto spec =
      json::record<P>("SharedMemoPlacement", json::closed)
          .api_module("shared_folders")
          .field<&P::memo_id>("memo_id")
          .field<&P::explicit_folder_ids>("explicit_folder_ids")
          .field<&P::effective_folder_ids>("effective_folder_ids")
          .field<&P::origin_id>("origin_id", json::defaulted,
                                json::doc("First source on this device: \"local\", a Shared folder ID, or null for "
                                          "older unknown origins."))
          .build();
  return spec;
}

}  // namespace quillet::application_api_types
