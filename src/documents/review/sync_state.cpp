#include "documents/review/sync_state.h"

#include <algorithm>

#include "core/json/codec_io.h"
#include "core/text.h"
#include "db/db.h"

namespace quillet::documents {

const core::json::RecordSpec& describe(const SyncEntry*) {
  static const auto spec = core::json::record<SyncEntry>("SyncEntry", core::json::open)
                               .field<&SyncEntry::name>("name")
                               .field<&SyncEntry::size>("size")
                               .field<&SyncEntry::modified>("modified")
                               .build();
  return spec;
}

const core::json::RecordSpec& describe(const SyncVariant*) {
  static const auto spec = core::json::record<SyncVariant>("SyncVariant", core::json::open)
                               .field<&SyncVariant::path>("path")
                               .field<&SyncVariant::checksum>("checksum")
                               .build();
  return spec;
}

const core::json::RecordSpec& describe(const SyncDecision*) {
  static const auto spec = core::json::record<SyncDecision>("SyncDecision", core::json::open)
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
  static const auto spec = core::json::record<SyncDeletionGroup>("SyncDeletionGroup", core::json::open)
                               .field<&SyncDeletionGroup::path>("path")
                               .field<&SyncDeletionGroup::owners>("owners")
                               .build();
  return spec;
}

const core::json::RecordSpec& describe(const SyncAssetObserved*) {
  static const auto spec = core::json::record<SyncAssetObserved>("SyncAssetObserved", core::json::open)
                               .field<&SyncAssetObserved::local>("local")
                               .field<&SyncAssetObserved::remote>("remote")
                               .build();
  return spec;
}

const core::json::RecordSpec& describe(const SyncObserved*) {
  static const auto spec = core::json::record<SyncObserved>("SyncObserved", core::json::open)
                               .field<&SyncObserved::local>("local")
                               .field<&SyncObserved::remote>("remote")
                               .field<&SyncObserved::checksum>("checksum")
                               .field<&SyncObserved::assets>("assets")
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

const core::json::RecordSpec& describe(const SharedFolderSyncState*) {
  using S = SharedFolderSyncState;
  static const auto spec = core::json::record<S>("SharedFolderSyncState", core::json::open)
                               .field<&S::connection_id>("connection_id", core::json::defaulted)
                               .field<&S::checkpoint_namespace>("checkpoint_namespace", core::json::defaulted)
                               .field<&S::root>("root")
                               .field<&S::approved>("approved")
                               .field<&S::baseline>("baseline")
                               .field<&S::synced_at>("synced_at", core::json::defaulted)
                               .field<&S::pending>("pending")
                               .field<&S::deletion_groups>("deletion_groups", core::json::defaulted)
                               .field<&S::errors>("errors", core::json::defaulted)
                               .field<&S::remote_count>("remote_count", core::json::defaulted)
                               .field<&S::asset_stamps>("asset_stamps", core::json::defaulted)
                               .field<&S::observed>("observed", core::json::defaulted)
                               .field<&S::scope_paths>("scope_paths", core::json::defaulted)
                               .field<&S::interval_minutes>("interval_minutes", core::json::defaulted)
                               .field<&S::auto_merge_simple>("auto_merge_simple", core::json::defaulted)
                               .field<&S::issues>("issues", core::json::defaulted)
                               .build();
  return spec;
}

std::string shared_folder_sync_state_key(const SharedFolderSyncState& state) {
  if (state.connection_id.empty()) return "documents";
  return core::concat({"shared-folder:", state.connection_id});
}

std::string write_shared_folder_sync_state(const SharedFolderSyncState& state) {
  auto sorted = std::is_sorted(state.scope_paths.begin(), state.scope_paths.end()) &&
                std::adjacent_find(state.scope_paths.begin(), state.scope_paths.end()) == state.scope_paths.end();
  if (sorted) return core::json::to_text(state);
  SharedFolderSyncState canonical = state;
  std::sort(canonical.scope_paths.begin(), canonical.scope_paths.end());
  canonical.scope_paths.erase(std::unique(canonical.scope_paths.begin(), canonical.scope_paths.end()),
                              canonical.scope_paths.end());
  return core::json::to_text(canonical);
}

core::Result<SharedFolderSyncState> read_shared_folder_sync_state(std::string_view text) {
  auto decoded = core::json::decode_text<SharedFolderSyncState>(text);
  if (!decoded) return core::fail(decoded.error().message);
  return std::move(*decoded);
}

core::Result<void> save_shared_folder_sync_state(db::AppDatabase& database, const SharedFolderSyncState& state) {
  const std::string key = shared_folder_sync_state_key(state);
  const std::string text = write_shared_folder_sync_state(state);
  return database.with_storage([&](core::Connection& c) -> core::Result<void> {
    auto statement = c.prepare(
        "INSERT INTO sync_local(key,value) VALUES(?1,?2) ON CONFLICT(key) DO UPDATE SET value=excluded.value "
        "WHERE sync_local.value<>excluded.value");
    if (!statement) return std::unexpected(std::move(statement).error());
    if (auto bound = statement->bind_all(key, text); !bound) return bound;
    auto stepped = statement->step();
    if (!stepped) return std::unexpected(std::move(stepped).error());
    return {};
  });
}

core::Result<void> save_shared_folder_sync_state(const SharedFolderSyncState& state) {
  return save_shared_folder_sync_state(db::app_database(), state);
}

}  // namespace quillet::documents
