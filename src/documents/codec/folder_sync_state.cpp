#include "documents/codec/folder_sync_state.h"

#include "core/json/codec_io.h"
#include "core/text.h"

namespace quillet::documents {


const core::json::RecordSpec& describe(const SyncVariant*) {
  static const auto spec = core::json::record<SyncVariant>("Variant", core::json::open)
                               .field<&SyncVariant::path>("path")
                               .field<&SyncVariant::checksum>("checksum")
                               .build();
  return spec;
}

const core::json::RecordSpec& describe(const SyncDecision*) {
  static const auto spec = core::json::record<SyncDecision>("Decision", core::json::open)
                               .field<&SyncDecision::path>("path")
                               .field<&SyncDecision::remote_path>("remotePath")
                               .field<&SyncDecision::title>("title")
                               .field<&SyncDecision::kind>("kind")
                               .field<&SyncDecision::local>("local")
                               .field<&SyncDecision::remote>("remote")
                               .field<&SyncDecision::variants>("variants")
                               .build();
  return spec;
}

const core::json::RecordSpec& describe(const SyncDeletionGroup*) {
  static const auto spec = core::json::record<SyncDeletionGroup>("DeletionGroup", core::json::open)
                               .field<&SyncDeletionGroup::path>("path")
                               .field<&SyncDeletionGroup::owners>("owners")
                               .build();
  return spec;
}

const core::json::RecordSpec& describe(const SyncIssue*) {
  static const auto spec = core::json::record<SyncIssue>("SyncIssue", core::json::open)
                               .field<&SyncIssue::path>("path")
                               .field<&SyncIssue::title>("title")
                               .field<&SyncIssue::message>("message")
                               .field<&SyncIssue::detail>("detail")
                               .build();
  return spec;
}

const core::json::RecordSpec& describe(const SyncEntry*) {
  static const auto spec = core::json::record<SyncEntry>("Entry", core::json::open)
                               .field<&SyncEntry::name>("name")
                               .field<&SyncEntry::size>("size")
                               .field<&SyncEntry::modified>("modified")
                               .build();
  return spec;
}

const core::json::RecordSpec& describe(const SyncObserved*) {
  static const auto spec = core::json::record<SyncObserved>("Observed", core::json::open)
                               .field<&SyncObserved::local>("local")
                               .field<&SyncObserved::remote>("remote")
                               .field<&SyncObserved::checksum>("checksum")
                               .field<&SyncObserved::assets>("assets")
                               .build();
  return spec;
}

const core::json::RecordSpec& describe(const SyncAssetObserved*) {
  static const auto spec = core::json::record<SyncAssetObserved>("AssetObserved", core::json::open)
                               .field<&SyncAssetObserved::local>("local")
                               .field<&SyncAssetObserved::remote>("remote")
                               .build();
  return spec;
}

const core::json::RecordSpec& describe(const FolderSyncState*) {
  static const auto spec = core::json::record<FolderSyncState>("Config", core::json::open)
                               .field<&FolderSyncState::connection_id>("connection_id", core::json::defaulted)
                               .field<&FolderSyncState::checkpoint_namespace>("checkpoint_namespace", core::json::defaulted)
                               .field<&FolderSyncState::root>("root")
                               .field<&FolderSyncState::approved>("approved")
                               .field<&FolderSyncState::baseline>("baseline")
                               .field<&FolderSyncState::synced_at>("synced_at", core::json::defaulted)
                               .field<&FolderSyncState::pending>("pending")
                               .field<&FolderSyncState::deletion_groups>("deletion_groups", core::json::defaulted)
                               .field<&FolderSyncState::errors>("errors", core::json::defaulted)
                               .field<&FolderSyncState::remote_count>("remote_count", core::json::defaulted)
                               .field<&FolderSyncState::asset_stamps>("asset_stamps", core::json::defaulted)
                               .field<&FolderSyncState::observed>("observed", core::json::defaulted)
                               .field<&FolderSyncState::scope_paths>("scope_paths", core::json::defaulted)
                               .field<&FolderSyncState::interval_minutes>("interval_minutes", core::json::defaulted)
                               .field<&FolderSyncState::auto_merge_simple>("auto_merge_simple", core::json::defaulted)
                               .field<&FolderSyncState::issues>("issues", core::json::defaulted)
                               .build();
  return spec;
}

FolderSyncState FolderSyncState::empty() {
  FolderSyncState state;
  state.interval_minutes = 0;
  return state;
}

std::string encode_folder_sync_state(const FolderSyncState& state) { return core::json::to_text(state); }

core::Result<FolderSyncState> decode_folder_sync_state(std::string_view text) {
  auto decoded = core::json::decode_text<FolderSyncState>(text);
  if (!decoded) return core::fail(std::move(decoded.error().message));
  return std::move(*decoded);
}

std::string folder_sync_state_key(const FolderSyncState& state) {
  if (state.connection_id.empty()) return "documents";
  return core::concat({"shared-folder:", state.connection_id});
}

}  // namespace quillet::documents
