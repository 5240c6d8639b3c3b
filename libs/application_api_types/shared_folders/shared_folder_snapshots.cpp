#include "application_api_types/shared_folders/shared_folder_snapshots.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kSharedFolderSnapshotsModule = "shared_folders";
}

const json::RecordSpec& describe(const SharedFolderSnapshot*) {
  using S = SharedFolderSnapshot;
  static const auto spec =
      json::record<S>("SharedFolderSnapshot", json::closed)
          .api_module(kSharedFolderSnapshotsModule)
          .field<&S::id>("id")
          .field<&S::name>("name")
          .field<&S::connected>("connected")
          .field<&S::paused>("paused")
          .field<&S::linked_folder_ids>("linked_folder_ids")
          .field<&S::sync_local>(
              "sync_local", json::defaulted,
              json::doc("Includes memos first created on this device, independently of folder links."))
          .build();
  return spec;
}

const json::RecordSpec& describe(const SharedFolderMoveStatus*) {
  using S = SharedFolderMoveStatus;
  static const auto spec =
      json::record<S>("SharedFolderMoveStatus", json::closed)
          .api_module(kSharedFolderSnapshotsModule)
          .field<&S::move_id>("move_id")
          .field<&S::generation>("generation")
          .field<&S::state>("state")
          .field<&S::completed_folder_ids>("completed_folder_ids")
          .field<&S::pending_folder_ids>("pending_folder_ids")
          .field<&S::errors>("errors", json::defaulted, json::omit_empty, json::no_schema_default,
                             json::doc("Current reasons why active Move work cannot advance. Older snapshots omit "
                                       "this field."))
          .build();
  return spec;
}

const json::RecordSpec& describe(const SharedFoldersSnapshot*) {
  using S = SharedFoldersSnapshot;
  static const auto spec =
      json::record<S>("SharedFoldersSnapshot", json::closed)
          .api_module(kSharedFolderSnapshotsModule)
          .field<&S::routing_revision>("routing_revision")
          .field<&S::placement_revision>("placement_revision")
          .field<&S::folders>("folders")
          .field<&S::memos>("memos")
          .field<&S::active_moves>(
              "active_moves", json::doc("Active Moves touching the selected memo set, observable by a new client."))
          .build();
  return spec;
}

}  // namespace quillet::application_api_types
