#include "sync/exchange/rules/attachment_transfer.h"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/crypto.h"
#include "core/test_support/temp_dir.h"
#include "documents/assets/assets.h"
#include "documents/codec/checksum_encoding.h"
#include "documents/import/import_fixture.h"
#include "documents/store/asset_deletions.h"
#include "documents/store/deletion_intents.h"
#include "sync/exchange/rules/sync_folder_access.h"

namespace quillet::sync {
namespace {

namespace fs = std::filesystem;

// A Shared folder holding one attachment, with file operations that count their calls and can change the file
// between the listing and the stat, or while it is copied.
class AttachmentFetch : public ::testing::Test {
 protected:
  void SetUp() override {
    name_ = "assets/" + core::sha256_hex(bytes_) + ".png";
    put_shared(bytes_);
    listing_[name_] = *folder_.stat_entry(name_);
    stat_ = [this](std::string_view n) -> core::Result<SyncEntry> {
      ++stats_;
      if (change_before_stat_) put_shared("other bytes");
      return folder_.stat_entry(n);
    };
    read_ = [this](std::string_view n, const fs::path& local) -> core::Result<void> {
      ++reads_;
      QUILLET_TRY(folder_.copy_out(n, local));
      if (change_during_read_) put_shared(bytes_ + "!");
      return {};
    };
  }
  void put_shared(const std::string& content) {
    fs::create_directories(shared_.path() / "assets");
    std::ofstream(shared_.path() / name_, std::ios::binary | std::ios::trunc) << content;
    // A distinct modification time for every write, so that a rewrite always shows in the stamp.
    fs::last_write_time(shared_.path() / name_, fs::file_time_type::clock::now() + std::chrono::seconds(++writes_));
  }
  core::Result<void> fetch() { return fetch_referenced_attachment(stat_, read_, name_, listing_, observed_); }
  fs::path local() { return *documents::resolve_asset_path(name_); }
  std::vector<std::string> exchange_files() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(store_.store() / "exchange", ec)) names.push_back(e.path().filename());
    return names;
  }

  documents::test_support::ImportStore store_;
  quillet::test_support::TempDir shared_{"shared-folder"};
  DirectorySyncFolder folder_{shared_.path()};
  std::string bytes_ = "attachment bytes";
  std::string name_;
  SyncListing listing_;
  ObservedAttachments observed_;
  StatSharedFile stat_;
  ReadSharedFile read_;
  int stats_ = 0;
  int reads_ = 0;
  int writes_ = 0;
  bool change_before_stat_ = false;
  bool change_during_read_ = false;
};

TEST_F(AttachmentFetch, InstallsAVerifiedCopyAndLaterReadsNothing) {
  ASSERT_TRUE(fetch().has_value());
  EXPECT_TRUE(fs::is_regular_file(local()));
  EXPECT_EQ(observed_.at(name_).remote, listing_.at(name_));
  EXPECT_EQ(observed_.at(name_).local, *stat_local_file(local(), name_));
  EXPECT_TRUE(exchange_files().empty()) << "no temporary file stays";

  stats_ = reads_ = 0;
  ASSERT_TRUE(fetch().has_value());
  EXPECT_EQ(reads_ + stats_, 0) << "unchanged on both sides: nothing read, nothing verified";
}

TEST_F(AttachmentFetch, AChangedLocalFileIsVerifiedWithoutReadingTheFolder) {
  ASSERT_TRUE(fetch().has_value());
  fs::last_write_time(local(), fs::file_time_type::clock::now() + std::chrono::hours(1));
  reads_ = 0;
  ASSERT_TRUE(fetch().has_value());
  EXPECT_EQ(reads_, 0);

  std::ofstream(local(), std::ios::binary | std::ios::trunc) << "damaged";
  auto damaged = fetch();
  ASSERT_FALSE(damaged.has_value());
  EXPECT_EQ(damaged.error().message(), "Attachment integrity check failed");
}

TEST_F(AttachmentFetch, FailuresInstallNothingAndLeaveNoTemporaryFile) {
  struct Case {
    const char* name;
    bool change_before_stat;
    bool change_during_read;
    std::optional<std::string> shared_bytes;  // other bytes under the attachment's name
    bool unlisted;
    const char* message;
  };
  const Case cases[] = {
      {"not listed yet", false, false, std::nullopt, true, "Referenced attachment has not arrived yet"},
      {"changed after listing", true, false, std::nullopt, false, "Attachment changed after listing; sync will retry"},
      {"changed while read", false, true, std::nullopt, false, "Attachment changed during reading; sync will retry"},
      {"bytes that do not match the name", false, false, std::string("forged"), false,
       "Attachment integrity check failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put_shared(c.shared_bytes.value_or(bytes_));
    listing_.clear();
    if (!c.unlisted) listing_[name_] = *folder_.stat_entry(name_);
    change_before_stat_ = c.change_before_stat;
    change_during_read_ = c.change_during_read;
    auto done = fetch();
    ASSERT_FALSE(done.has_value());
    EXPECT_EQ(done.error().message(), c.message);
    EXPECT_FALSE(fs::exists(local()));
    EXPECT_TRUE(observed_.empty());
    EXPECT_TRUE(exchange_files().empty());
  }
}

TEST(CloudDocumentIndex, DefersCleanupOnStrangeListings) {
  const auto entry = [](std::string name) { return SyncEntry{.name = std::move(name), .size = 1, .modified = "1"}; };
  auto index = index_cloud_documents({entry("assets/x.png"), entry("notes/a.md"), entry("labels/t.json")});
  ASSERT_TRUE(index.has_value());
  EXPECT_EQ(index->size(), 2u) << "attachments are never reported";
  EXPECT_EQ(index_cloud_documents({entry("notes/a.md"), entry("notes/a.md")}).error().message(),
            "Duplicate cloud entry; attachment cleanup deferred");
  EXPECT_EQ(index_cloud_documents({entry("readme.txt")}).error().message(),
            "Unknown cloud file; attachment cleanup deferred");
}

TEST(DocumentAttachments, CollectsReferencesNamesAndLinks) {
  const std::string asset = "assets/" + std::string(64, 'a') + ".png";
  documents::Document note;
  note.kind = "note";
  note.id = "n";
  note.body = "![x](a.png) and plain b.png";
  note.metadata = {{"memo", {{"source_text", "see <c.png>"}, {"processed_text", note.body}}},
                   {"files",
                    {{{"filename", "a.png"}, {"asset", asset}},
                     {{"filename", "b.png"}, {"asset", asset}},
                     {{"filename", "c.png"}, {"asset", 7}}}}};
  std::set<std::string> referenced, names, linked;
  collect_document_attachments(note, referenced, names, linked);
  EXPECT_EQ(referenced, std::set<std::string>{asset});
  EXPECT_EQ(names, (std::set<std::string>{"a.png", "b.png"})) << "an entry whose asset is not a text gives no name";
  EXPECT_EQ(linked, (std::set<std::string>{"a.png", "c.png"}));
}

TEST(AssetRequestSteps, CompareAndSelect) {
  AssetRequests requests = {{"assets/1.png", documents::AssetDeletionRequest{"t", {"a.png"}}},
                            {"assets/2.png", std::string("old-form")}};
  EXPECT_EQ(requests_touching_names(requests, {"a.png"}), std::set<std::string>{"assets/1.png"});
  EXPECT_EQ(requested_names_listed(requests, {{"assets/2.png", {}}}), std::vector<std::string>{"assets/2.png"});
  ObservedAttachments observed = {{"x", {}}};
  EXPECT_TRUE(take_observed_attachment(observed, "x"));
  EXPECT_FALSE(take_observed_attachment(observed, "x"));
  EXPECT_TRUE(sync_listings_equal({{"a", {.name = "a", .size = 1, .modified = std::nullopt}}},
                                  {{"a", {.name = "a", .size = 1, .modified = std::nullopt}}}));
  EXPECT_FALSE(sync_listings_equal({{"a", {.name = "a", .size = 1, .modified = std::nullopt}}},
                                   {{"a", {.name = "a", .size = 1, .modified = "0"}}}));
}

TEST(RetainedAttachments, CollectsFromEveryRetainedAreaAndDefersOnStrangeFiles) {
  documents::test_support::ImportStore store;
  const std::string asset = "assets/" + std::string(64, 'b') + ".png";
  store.place("trash", documents::test_support::tag_label("t1", "x", {{"files", {{{"filename", "a.png"}, {"asset", asset}}}}}));
  store.place("exchange/baseline/ns", documents::test_support::tag_label("t2", "y", {{"audio", "assets/c.m4a"}}));
  AttachmentNeeds needs;
  ASSERT_TRUE(scan_retained_attachments(needs).has_value());
  EXPECT_EQ(needs.referenced, (std::set<std::string>{"assets/c.m4a", asset}));
  EXPECT_EQ(needs.file_names, std::set<std::string>{"a.png"});

  // A name that is not a document is passed over; a layout the store never writes defers the clean-up.
  store.put("recovery/notes/stray.txt", "x");
  ASSERT_TRUE(scan_retained_attachments(needs).has_value());
  store.put("recovery/a/b/c/d/e/f/deep.md", "x");
  const auto deferred = scan_retained_attachments(needs);
  ASSERT_FALSE(deferred.has_value());
  EXPECT_EQ(deferred.error().message(), "Unknown retained document layout; cleanup deferred");
}

class AssetDeletionSettling : public ::testing::Test {
 protected:
  void put_requests(const documents::AssetDeletionState& state) {
    store_.put(std::string(documents::kAssetDeletionsPath), documents::serialize_asset_deletions(state));
  }
  documents::test_support::ImportStore store_;
};

TEST_F(AssetDeletionSettling, RemovesOnlyEqualRequests) {
  const std::string folder = documents::location_digest("/shared");
  const documents::AssetDeletionRequest stored{"token-1", {"a.png"}};
  put_requests({{folder, {{"assets/1.png", stored}, {"assets/2.png", documents::AssetDeletionRequest{"t2", {}}}}},
                {documents::location_digest("/other"), {{"assets/9.png", std::string("x")}}}});
  const std::string before = *store_.get(std::string(documents::kAssetDeletionsPath));

  ASSERT_TRUE(settle_folder_asset_deletions(store_.database(), "/shared",
                                            {{"assets/1.png", documents::AssetDeletionRequest{"token-2", {"a.png"}}}})
                  .has_value());
  EXPECT_EQ(store_.get(std::string(documents::kAssetDeletionsPath)), before) << "another token: untouched";

  ASSERT_TRUE(settle_folder_asset_deletions(store_.database(), "/shared",
                                            {{"assets/1.png", stored},
                                             {"assets/2.png", documents::AssetDeletionRequest{"t2", {}}}})
                  .has_value());
  auto remaining = *load_folder_asset_deletions("/shared");
  EXPECT_TRUE(remaining.empty());
  EXPECT_EQ(load_folder_asset_deletions("/other")->size(), 1u);

  ASSERT_TRUE(settle_folder_asset_deletions(store_.database(), "/other", {{"assets/9.png", std::string("x")}})
                  .has_value());
  EXPECT_FALSE(store_.get(std::string(documents::kAssetDeletionsPath))) << "the last request removes the file";
}

}  // namespace
}  // namespace quillet::sync
