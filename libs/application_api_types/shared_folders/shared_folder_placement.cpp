#include "application_api_types/shared_folders/shared_folder_placement.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kSharedFolderPlacementModule = "shared_folders";
}

const json::RecordSpec& describe(const SharedFolderCopyRequest*) {
  using R = SharedFolderCopyRequest;
  static const auto spec = json::record<R>("SharedFolderCopyRequest", json::closed)
                               .api_module(kSharedFolderPlacementModule)
                               .field<&R::memo_ids>("memo_ids")
                               .field<&R::destination_folder_id>("destination_folder_id")
                               .field<&R::expected_routing_revision>("expected_routing_revision")
                               .field<&R::expected_placement_revision>("expected_placement_revision")
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const SharedFolderMoveRequest*) {
  using R = SharedFolderMoveRequest;
  static const auto spec =
      json::record<R>("SharedFolderMoveRequest", json::closed)
          .api_module(kSharedFolderPlacementModule)
          .field<&R::memo_ids>("memo_ids")
          .field<&R::destination_folder_id>("destination_folder_id")
          .field<&R::source_folder_id>("source_folder_id")
          .field<&R::reviewed_source_folder_ids>(
              "reviewed_source_folder_ids", json::doc("Exact connected source component acknowledged by the caller."))
          .field<&R::expected_routing_revision>("expected_routing_revision")
          .field<&R::expected_placement_revision>("expected_placement_revision")
          .field<&R::idempotency_key>("idempotency_key")
          .build();
  return spec;
}

const json::RecordSpec& describe(const SharedFolderMoveCancelRequest*) {
  using R = SharedFolderMoveCancelRequest;
  static const auto spec = json::record<R>("SharedFolderMoveCancelRequest", json::closed)
                               .api_module(kSharedFolderPlacementModule)
                               .field<&R::move_id>("move_id")
                               .field<&R::expected_generation>("expected_generation")
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const SharedFolderPlacementResult*) {
  using R = SharedFolderPlacementResult;
  static const auto spec = json::record<R>("SharedFolderPlacementResult", json::closed)
                               .api_module(kSharedFolderPlacementModule)
                               .field<&R::operation_id>("operation_id")
                               .field<&R::memo_ids>("memo_ids")
                               .field<&R::move_id>("move_id")
                               .field<&R::generation>("generation")
                               .field<&R::state>("state")
                               .field<&R::routing_revision>("routing_revision")
                               .field<&R::placement_revision>("placement_revision")
                               .field<&R::memos>("memos")
                               .field<&R::completed_folder_ids>("completed_folder_ids")
                               .field<&R::pending_folder_ids>("pending_folder_ids")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
