#include "documents/store/asset_deletions.h"

#include <optional>

#include "core/json/codec_io.h"
#include "core/sqlite.h"
#include "core/uuid.h"
#include "documents/assets/assets.h"
#include "documents/shared_folders/registry.h"
#include "documents/store/deletion_intents.h"
#include "documents/store/file_io.h"
#include "documents/store/pending.h"

namespace quillet::documents {

const core::json::RecordSpec& describe(const AssetDeletionRequest*) {
  static const auto spec = core::json::record<AssetDeletionRequest>("AssetDeletionRequest", core::json::open)
                               .field<&AssetDeletionRequest::token>("token")
                               .field<&AssetDeletionRequest::filenames>("filenames")
                               .build();
  return spec;
}

const core::json::UntaggedSpec& describe(const AssetRequest*) {
  static const auto spec = core::json::untagged<AssetRequest>("Request");
  return spec;
}

namespace {

// The single-folder sync state of older versions.
struct SingleFolderSync {
  std::optional<std::string> root;
  bool approved = false;
};

const core::json::RecordSpec& describe(const SingleFolderSync*) {
  static const auto spec = core::json::record<SingleFolderSync>("SingleFolderSync", core::json::open)
                               .field<&SingleFolderSync::root>("root")
                               .field<&SingleFolderSync::approved>("approved", core::json::defaulted)
                               .build();
  return spec;
}

core::Result<std::optional<std::string>> sync_local_value(core::Connection& c, std::string_view key) {
  auto query = QUILLET_TRY(c.prepare("SELECT value FROM sync_local WHERE key=?1"));
  QUILLET_TRY(query.bind_all(key));
  auto found = QUILLET_TRY(query.query_one([](const core::Statement& row) { return row.read<std::string>(0); }));
  if (!found) return std::nullopt;
  return QUILLET_TRY(std::move(*found));
}

}  // namespace

core::Result<AssetDeletionState> load_asset_deletions(const std::filesystem::path& root) {
  auto bytes = read_store_file(root / kAssetDeletionsPath);
  if (!bytes) {
    if (is_missing_path_error(bytes.error())) return AssetDeletionState{};
    return core::fail(std::move(bytes).error());
  }
  auto state = core::json::decode_text<AssetDeletionState>(*bytes);
  if (!state) return core::fail(state.error().message);
  return std::move(*state);
}

std::string serialize_asset_deletions(const AssetDeletionState& state) { return core::json::to_text(state); }

core::Result<std::vector<std::string>> sync_target_locations(core::Connection& c) {
  auto exists =
      QUILLET_TRY(c.prepare("SELECT EXISTS(SELECT 1 FROM sqlite_master WHERE type='table' AND name='sync_local')"));
  if (QUILLET_TRY(exists.query_one([](const core::Statement& row) { return row.column_int64(0); })).value_or(0) == 0) {
    return std::vector<std::string>{};
  }
  const Registry registry = QUILLET_TRY(load_shared_folder_registry(c));
  std::vector<std::string> locations;
  if (QUILLET_TRY(sync_local_value(c, kSharedFolderRegistryKey))) {
    for (const SharedFolder& folder : registry.folders) {
      if (folder.connected) locations.push_back(folder.location);
    }
    return locations;
  }
  const std::optional<std::string> stored = QUILLET_TRY(sync_local_value(c, "documents"));
  if (!stored) return locations;
  auto state = core::json::decode_text<SingleFolderSync>(*stored);
  if (!state) return core::fail(state.error().message);
  if (state->approved && state->root && !state->root->empty()) locations.push_back(*state->root);
  return locations;
}

core::Result<void> request_attachment_deletions(const std::vector<std::string>& locations,
                                                const std::set<std::string>& asset_names,
                                                const std::map<std::string, std::set<std::string>>& filenames_by_asset,
                                                PendingBatch& batch) {
  if (asset_names.empty()) return {};
  for (const std::string& asset : asset_names) QUILLET_TRY(resolve_asset_path(asset));
  AssetDeletionState state = QUILLET_TRY(load_asset_deletions(batch.root()));
  for (const std::string& location : locations) {
    std::map<std::string, AssetRequest>& requests = state[location_digest(location)];
    for (const std::string& asset : asset_names) {
      std::set<std::string> names;
      if (const auto earlier = requests.find(asset); earlier != requests.end()) {
        if (const auto* current = std::get_if<AssetDeletionRequest>(&earlier->second)) {
          names.insert(current->filenames.begin(), current->filenames.end());
        }
      }
      if (const auto added = filenames_by_asset.find(asset); added != filenames_by_asset.end()) {
        names.insert(added->second.begin(), added->second.end());
      }
      const core::Uuid token = QUILLET_TRY(core::Uuid::new_v4());
      requests.insert_or_assign(asset, AssetDeletionRequest{token.to_string(), {names.begin(), names.end()}});
    }
  }
  return stage_file(batch, kAssetDeletionsPath, serialize_asset_deletions(state));
}

}  // namespace quillet::documents
