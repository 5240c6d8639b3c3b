// Attachment deletion requests for sync targets: when the documents of this library stop referring to an asset,
// each sync location gets a request to delete its copy, kept in "exchange/asset-deletions.json" of the store and
// changed only through the caller's pending batch (read inside its lock, so no other batch changes it between).
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "core/error.h"
#include "core/json/codec.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

class PendingBatch;

// A request in its current form: a new random token each time it is written, and the attachment file names
// that referred to the asset, in ascending order.
struct AssetDeletionRequest {
  std::string token;
  std::vector<std::string> filenames;
  friend bool operator==(const AssetDeletionRequest&, const AssetDeletionRequest&) = default;
};
const core::json::RecordSpec& describe(const AssetDeletionRequest*);

// A request as older versions wrote it (a text), or in its current form.
using AssetRequest = std::variant<std::string, AssetDeletionRequest>;
const core::json::UntaggedSpec& describe(const AssetRequest*);

// Location digest -> asset name -> request.
using AssetDeletionState = std::map<std::string, std::map<std::string, AssetRequest>>;

inline constexpr std::string_view kAssetDeletionsPath = "exchange/asset-deletions.json";

// The state of the store under `root`: empty when the file does not exist; any other read error, or content of
// another shape, is returned.
core::Result<AssetDeletionState> load_asset_deletions(const std::filesystem::path& root);

// The compact JSON text of the state, keys in ascending byte order.
std::string serialize_asset_deletions(const AssetDeletionState& state);

// The sync locations of this library: with a stored Shared-folder registry, the locations of its connected
// folders in registry order; else the root of the older single-folder sync state when it is approved; none when
// the database has no `sync_local` table.
core::Result<std::vector<std::string>> sync_target_locations(core::Connection& c);

// Adds, for every location and every asset name, a request with a new token whose file names are those of the
// earlier request in the current form plus `filenames_by_asset[asset]`, and stages the new state in the batch.
// Empty asset names: nothing is read or staged. Every name must be an asset reference (resolve_asset_path), else
// its error is returned before anything is staged.
core::Result<void> request_attachment_deletions(const std::vector<std::string>& locations,
                                                const std::set<std::string>& asset_names,
                                                const std::map<std::string, std::set<std::string>>& filenames_by_asset,
                                                PendingBatch& batch);

}  // namespace quillet::documents
