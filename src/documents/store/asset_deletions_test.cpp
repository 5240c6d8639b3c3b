#include "documents/store/asset_deletions.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "documents/store/deletion_intents.h"
#include "documents/store/paths.h"
#include "documents/store/pending.h"
#include "documents/test_store.h"

namespace quillet::documents {
namespace {

namespace fs = std::filesystem;

const std::string kAssetA = "assets/" + std::string(64, 'a') + ".png";

class AssetDeletions : public ::testing::Test {
 protected:
  // Runs one request in its own batch and commits it.
  core::Result<void> request(const std::vector<std::string>& locations, const std::set<std::string>& assets,
                             const std::map<std::string, std::set<std::string>>& names) {
    auto batch = open_pending_batch(root_);
    EXPECT_TRUE(batch.has_value());
    QUILLET_TRY(request_attachment_deletions(locations, assets, names, *batch));
    return commit_pending_batch(std::move(*batch));
  }
  AssetDeletionState state() { return *load_asset_deletions(root_); }

  test_support::TestStore store_;
  const fs::path root_ = document_store_dir();
};

TEST_F(AssetDeletions, RequestsKeepEarlierNamesAndGetNewTokens) {
  ASSERT_TRUE(request({"/sync"}, {}, {}).has_value());
  EXPECT_FALSE(fs::exists(root_ / kAssetDeletionsPath));  // nothing to ask: nothing staged

  const std::string digest = location_digest("/sync");
  fs::create_directories(root_ / "exchange");
  std::ofstream(root_ / kAssetDeletionsPath) << R"({")" << digest << R"(":{")" << kAssetA << R"(":"old-form"}})";
  ASSERT_TRUE(request({"/sync"}, {kAssetA}, {{kAssetA, {"b.png"}}}).has_value());
  const auto first = std::get<AssetDeletionRequest>(state()[digest][kAssetA]);
  EXPECT_EQ(first.filenames, std::vector<std::string>{"b.png"});  // the text form brings no names

  ASSERT_TRUE(request({"/sync"}, {kAssetA}, {{kAssetA, {"a.png"}}}).has_value());
  const auto second = std::get<AssetDeletionRequest>(state()[digest][kAssetA]);
  EXPECT_EQ(second.filenames, (std::vector<std::string>{"a.png", "b.png"}));
  EXPECT_NE(second.token, first.token);

  ASSERT_TRUE(request({}, {kAssetA}, {}).has_value());  // no target: the state is staged back unchanged
  EXPECT_EQ(std::get<AssetDeletionRequest>(state()[digest][kAssetA]), second);

  auto refused = request({"/sync"}, {kAssetA, "assets/nothex.png"}, {});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "Invalid asset reference");
}

TEST_F(AssetDeletions, UnreadableStateIsAnError) {
  fs::create_directories(root_ / kAssetDeletionsPath);
  auto refused = request({"/sync"}, {kAssetA}, {});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "Invalid document file");
  fs::remove(root_ / kAssetDeletionsPath);
  std::ofstream(root_ / kAssetDeletionsPath) << R"({"d":{"a":5}})";
  auto damaged = load_asset_deletions(root_);
  ASSERT_FALSE(damaged.has_value());
  EXPECT_TRUE(damaged.error().message().starts_with("data did not match any variant of untagged enum Request"))
      << damaged.error().message();
}

TEST_F(AssetDeletions, SyncTargets) {
  EXPECT_EQ(*sync_target_locations(store_.db()), std::vector<std::string>{});
  store_.exec(R"(INSERT INTO sync_local VALUES('documents','{"root":"/old","approved":true}'))");
  EXPECT_EQ(*sync_target_locations(store_.db()), std::vector<std::string>{"/old"});
  store_.exec(R"(INSERT INTO sync_local VALUES('shared-folders','{"schema_version":1,"routing_revision":0,)"
              R"("interval_minutes":5,"auto_merge_simple":false,"folders":[)"
              R"({"id":"6ba7b810-9dad-11d1-80b4-00c04fd430c8","name":"A","location":"/a","connected":true,)"
              R"("paused":false,"checkpoint_namespace":"a"},)"
              R"({"id":"6ba7b811-9dad-11d1-80b4-00c04fd430c8","name":"B","location":"/b","connected":false,)"
              R"("paused":false,"checkpoint_namespace":"b"}],)"
              R"("links":[]}'))");
  EXPECT_EQ(*sync_target_locations(store_.db()), std::vector<std::string>{"/a"});
  store_.exec("DROP TABLE sync_local");
  EXPECT_EQ(*sync_target_locations(store_.db()), std::vector<std::string>{});
}

}  // namespace
}  // namespace quillet::documents
