#include "application_api_types/folders/folder_writes.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kFolderWritesModule = "folders";
}

const json::RecordSpec& describe(const FolderCreateRequest*) {
  using R = FolderCreateRequest;
  static const auto spec =
      json::record<R>("FolderCreateRequest", json::closed)
          .api_module(kFolderWritesModule)
          .field<&R::shared_folder_ids>(
              "shared_folder_ids", json::defaulted, json::omit_none, json::no_schema_default,
              json::doc("Omit to use the device default; an empty list deliberately keeps this folder Local."))
          .field<&R::name>("name")
          .field<&R::parent>("parent")
          .field<&R::show_as_single>("show_as_single", json::defaulted)
          .field<&R::index>("index")
          .field<&R::contents>("contents", json::defaulted, json::omit_none, json::no_schema_default)
          .field<&R::idempotency_key>("idempotency_key")
          .build();
  return spec;
}

const json::RecordSpec& describe(const FolderUpdateRequest*) {
  using R = FolderUpdateRequest;
  static const auto spec = json::record<R>("FolderUpdateRequest", json::closed)
                               .api_module(kFolderWritesModule)
                               .field<&R::folder_id>("folder_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::name>("name", json::defaulted)
                               .field<&R::show_as_single>("show_as_single")
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const FolderMoveRequest*) {
  using R = FolderMoveRequest;
  static const auto spec =
      json::record<R>("FolderMoveRequest", json::closed)
          .api_module(kFolderWritesModule)
          .field<&R::folder_id>("folder_id")
          .field<&R::expected_revision>("expected_revision")
          .field<&R::source>("source", json::defaulted, json::omit_none, json::no_schema_default,
                             json::doc("Normally omit: the current source parent is determined atomically.\nSupply "
                                       "only to require a particular observed source parent/version."))
          .field<&R::destination>("destination")
          .field<&R::index>("index")
          .field<&R::idempotency_key>("idempotency_key")
          .build();
  return spec;
}

const json::RecordSpec& describe(const FolderMutationResult*) {
  using R = FolderMutationResult;
  static const auto spec = json::record<R>("FolderMutationResult", json::open)
                               .api_module(kFolderWritesModule)
                               .field<&R::receipt>("receipt", json::flatten)
                               .field<&R::postconditions>("postconditions", json::omit_none)
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
