#include "sync/exchange/rules/publication.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/test_support/temp_dir.h"
#include "documents/assets/assets.h"
#include "documents/codec/checksum_encoding.h"
#include "documents/store/asset_deletions.h"
#include "documents/import/import_fixture.h"
#include "documents/store/deletion_intents.h"
#include "sync/exchange/rules/shared_folder_fixture.h"

namespace quillet::sync {
namespace {

namespace fs = std::filesystem;
using documents::Document;
using documents::test_support::tag_label;

// A directory sync folder whose provider can misbehave: keep another text than the one written, change a file's
// stamp behind the sync's back, or keep listing a removed file.
class FaultySyncFolder : public DirectorySyncFolder {
 public:
  explicit FaultySyncFolder(fs::path root) : DirectorySyncFolder(root), root_(std::move(root)) {}
  core::Result<void> put_file(std::string_view path, const fs::path& local) override {
    ++puts;
    QUILLET_TRY(DirectorySyncFolder::put_file(path, local));
    if (kept_instead) std::ofstream(root_ / path, std::ios::binary | std::ios::trunc) << *kept_instead;
    return {};
  }
  core::Result<std::vector<SyncEntry>> list_entries() override {
    auto entries = QUILLET_TRY(DirectorySyncFolder::list_entries());
    if (still_listed) entries.push_back({.name = *still_listed, .size = 1, .modified = "1"});
    return entries;
  }
  std::optional<std::string> kept_instead;
  std::optional<std::string> still_listed;
  int puts = 0;

 private:
  fs::path root_;
};

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class SyncPublication : public test_support::SharedFolderStore {
 protected:
  void SetUp() override {
    target_.root = folder_.path().string();
    target_.connection_id = test_support::kFolderA;
    target_.checkpoint_namespace = "ns-a";
  }
  core::Result<ReadBack> publish(const Document& d, const std::optional<RemoteCopy>& remote = std::nullopt) {
    return publish_to_sync_folder(store_.database(), access_, target_, d, remote, snapshot_);
  }
  std::vector<std::string> exchange_files() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(store_.store() / "exchange", ec)) {
      if (e.is_regular_file()) names.push_back(e.path().filename().string());
    }
    return names;
  }

  quillet::test_support::TempDir folder_{"sync-folder"};
  FaultySyncFolder access_{folder_.path()};
  FolderSyncState target_ = FolderSyncState::empty();
  RemoteSnapshot snapshot_;
};

TEST_F(SyncPublication, WritesTheLocalVersionWithoutChecksumAndReadsItBack) {
  const Document tag = tag_label("t1", "x");
  store_.place("library", tag);
  auto read = publish(tag);
  ASSERT_TRUE(read.has_value()) << read.error().full_text();
  EXPECT_EQ(slurp(folder_.path() / "labels/t1.json"), *documents::encode_document(tag, false));
  EXPECT_EQ(read->document.checksum, tag.checksum);
  EXPECT_EQ(snapshot_.at("labels/t1.json"), read->entry);
  EXPECT_FALSE(fs::exists(store_.store() / "exchange" / "conflicts")) << "no remote copy, nothing kept";
  EXPECT_TRUE(exchange_files().empty()) << "the staged file of a unique name is gone";
}

TEST_F(SyncPublication, RefusesBeforeWritingIntoTheFolder) {
  const Document tag = tag_label("t1", "x");
  struct Case {
    const char* name;
    Document document;
    std::optional<Document> library;
    const char* message;
  };
  Document draft = *documents::make_checksummed_document(
      "note", "d1", {{"memo", {{"is_fast_record", true}}}, {"files", {{{"filename", "a"}, {"asset", "bad"}}}}}, "x");
  const Case cases[] = {
      {"a draft, before any attachment", draft, draft, "Drafts are local-only and cannot be uploaded"},
      {"the library holds another version", tag, tag_label("t1", "edited"), "Local document changed; sync again"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.library) store_.place("library", *c.library);
    auto read = publish(c.document);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().message(), c.message);
    EXPECT_EQ(access_.puts, 0);
  }
}

TEST_F(SyncPublication, AWriteTheProviderDidNotKeepFailsAndLeavesTheSnapshot) {
  const Document tag = tag_label("t1", "x");
  store_.place("library", tag);
  access_.kept_instead = *documents::encode_document(tag_label("t1", "older"), false);
  auto read = publish(tag);
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().message(), "Provider did not retain the complete write; sync again");
  EXPECT_TRUE(snapshot_.empty());
}

TEST_F(SyncPublication, UploadsMissingAttachmentsAndReleasesThoseOnlyTheReplacedVersionUsed) {
  const std::string kept = *documents::store_asset_bytes("kept", "png");
  const std::string dropped = *documents::store_asset_bytes("dropped", "png");
  const auto files = [](const std::string& asset) {
    return nlohmann::json{{"files", {{{"filename", asset.substr(7)}, {"asset", asset}}}}};
  };
  const Document tag = tag_label("t1", "local", files(kept));
  store_.place("library", tag);
  const Document remote = tag_label("t1", "remote", files(dropped));
  std::ofstream(folder_.path() / "labels-t1.json") << *documents::encode_document(remote, false);
  snapshot_["labels-t1.json"] = *access_.stat_entry("labels-t1.json");

  auto read = publish(tag, RemoteCopy{"labels-t1.json", remote});
  ASSERT_TRUE(read.has_value()) << read.error().full_text();
  EXPECT_TRUE(fs::is_regular_file(folder_.path() / kept)) << "the attachment was uploaded";
  EXPECT_TRUE(snapshot_.contains(kept));
  EXPECT_TRUE(target_.asset_stamps.contains(kept));
  const auto requests = nlohmann::json::parse(*store_.get(std::string(documents::kAssetDeletionsPath)));
  EXPECT_TRUE(requests[documents::location_digest(target_.root)].contains(dropped));
  EXPECT_FALSE(requests[documents::location_digest(target_.root)].contains(kept));
}

TEST_F(SyncPublication, AReplacedRemoteVersionIsKeptAndMustBeUnchanged) {
  const Document tag = tag_label("t1", "local");
  store_.place("library", tag);
  const Document remote = tag_label("t1", "remote");
  std::ofstream(folder_.path() / "remote-name.json") << *documents::encode_document(remote, false);
  const RemoteCopy copy{"remote-name.json", remote};

  auto missing = publish(tag, copy);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message(), "Remote snapshot unavailable; sync again");
  const fs::path kept = store_.store() / "exchange/conflicts/ns-a/labels/t1.json";
  EXPECT_EQ(slurp(kept), *documents::encode_document(remote, true)) << "kept in any case, with its checksum";

  snapshot_["remote-name.json"] = {.name = "remote-name.json", .size = 1, .modified = "1"};
  auto changed = publish(tag, copy);
  ASSERT_FALSE(changed.has_value());
  EXPECT_EQ(changed.error().message(), "Remote document changed; sync again");

  snapshot_["remote-name.json"] = *access_.stat_entry("remote-name.json");
  auto written = publish(tag, copy);
  ASSERT_TRUE(written.has_value()) << written.error().full_text();
  EXPECT_EQ(slurp(folder_.path() / "remote-name.json"), *documents::encode_document(tag, false))
      << "written at the remote copy's path";
}

TEST_F(SyncPublication, TheAgreedVersionIsRecordedInItsThreePlaces) {
  const Document tag = tag_label("t1", "x");
  store_.place("library", tag);
  store_.exec("INSERT INTO document_records(path, checksum) VALUES('labels/t1.json', 'old')");
  ASSERT_TRUE(record_agreed_version(store_.database(), target_, tag).has_value());
  EXPECT_EQ(slurp(store_.store() / "exchange/baseline/ns-a/labels/t1.json"), *documents::encode_document(tag, false));
  EXPECT_EQ(target_.baseline.at("labels/t1.json"), tag.checksum);
  EXPECT_TRUE(target_.synced_at.at("labels/t1.json").ends_with("+00:00"));
  EXPECT_EQ(store_.column("SELECT checksum FROM document_records WHERE path='labels/t1.json'"), tag.checksum);
  EXPECT_NE(store_.column("SELECT value FROM sync_local WHERE key LIKE 'shared-folder:%'"), "<none>");

  // Another library version: the records stay.
  store_.exec("UPDATE document_records SET checksum='old'");
  const Document other = tag_label("t1", "other");
  ASSERT_TRUE(write_baseline(store_.database(), target_, other).has_value());
  EXPECT_EQ(store_.column("SELECT checksum FROM document_records WHERE path='labels/t1.json'"), "old");

  EXPECT_FALSE(note_agreed_checksum(target_, "labels/t1.json", tag.checksum)) << "the same checksum again";
  EXPECT_TRUE(note_agreed_checksum(target_, "labels/t1.json", std::nullopt));
  EXPECT_FALSE(target_.synced_at.contains("labels/t1.json"));
  EXPECT_FALSE(note_agreed_checksum(target_, "labels/t1.json", std::nullopt));

  ASSERT_TRUE(remove_baseline(target_, "labels/t1.json").has_value());
  EXPECT_FALSE(fs::exists(store_.store() / "exchange/baseline/ns-a/labels/t1.json"));
  EXPECT_TRUE(remove_baseline(target_, "labels/t1.json").has_value()) << "nothing there is no failure";
  EXPECT_EQ(baseline_document_path(target_, "assets/x.png").error().message(), "Invalid baseline path");
}

TEST_F(SyncPublication, APurgedDeletionKeepsNoConflictCopy) {
  documents::DeletionQueue queue;
  ASSERT_TRUE(documents::put_plain_deletion_intent(queue, "labels/t1.json").has_value());
  queue.intents["labels/t1.json"].purged = "f";
  store_.put(std::string(documents::kDeletionQueuePath), documents::serialize_deletion_state(queue));
  ASSERT_TRUE(keep_remote_conflict_copy(store_.database(), target_, "labels/t1.json", tag_label("t1", "r")).has_value());
  EXPECT_FALSE(fs::exists(store_.store() / "exchange/conflicts"));

  target_.connection_id.clear();
  ASSERT_TRUE(keep_remote_conflict_copy(store_.database(), target_, "labels/t2.json", tag_label("t2", "r")).has_value());
  EXPECT_TRUE(fs::exists(store_.store() / "exchange/conflicts/labels/t2.json")) << "the personal folder's layout";
}

TEST_F(SyncPublication, ARemovalMustBeConfirmedByTheListing) {
  const Document remote = tag_label("t1", "r");
  std::ofstream(folder_.path() / "gone.json") << *documents::encode_document(remote, false);
  const SyncEntry entry = *access_.stat_entry("gone.json");
  access_.still_listed = "gone.json";
  auto refused = remove_from_sync_folder(store_.database(), access_, target_.root, "gone.json", remote, entry);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "Provider did not confirm the complete removal; review again");
  access_.still_listed.reset();
  EXPECT_TRUE(confirm_removed(access_, "gone.json").has_value());
}

TEST_F(SyncPublication, ReplicaRemovalThatIsNotNeededWritesNothing) {
  save_registry({.a_local = false, .link_a_b = false});
  const Document note = put_note("n1", nlohmann::json::object());
  assign("notes/n1.md", {test_support::kFolderA});
  auto removed = remove_shared_replica(store_.database(), target_, note);
  ASSERT_TRUE(removed.has_value()) << removed.error().full_text();
  EXPECT_FALSE(*removed);
  EXPECT_FALSE(store_.get(std::string(documents::kDeletionQueuePath)));

  assign("notes/n1.md", {test_support::kFolderA, test_support::kFolderC});
  auto replica = remove_shared_replica(store_.database(), target_, note);
  ASSERT_TRUE(replica.has_value()) << replica.error().full_text();
  EXPECT_TRUE(*replica);
  const auto queue = *documents::parse_deletion_state(*store_.get(std::string(documents::kDeletionQueuePath)));
  EXPECT_EQ(queue.intents.at("notes/n1.md").completed_in,
            std::vector<std::string>{documents::location_digest(target_.root)});
  EXPECT_EQ(folders_of("notes/n1.md"), std::set<std::string>{test_support::kFolderC});
}

TEST(SyncDecisionSteps, SmallOperations) {
  documents::DeletionQueue intents;
  EXPECT_EQ(deletion_generation(intents, "p", tag_label("t", "x")), "legacy:" + tag_label("t", "x").checksum);
  intents.intents["p"].generation = "g";
  EXPECT_EQ(deletion_generation(intents, "p", tag_label("t", "x")), "g");

  std::vector<SyncDecision> decisions(3);
  decisions[0].path = "a";
  decisions[1].path = "b";
  decisions[2].path = "a";
  remove_decisions_for_path(decisions, "a");
  ASSERT_EQ(decisions.size(), 1u);
  EXPECT_EQ(decisions[0].path, "b");

  SyncDecision one_sided;
  one_sided.kind = "missingRemote";
  one_sided.local = "c";
  EXPECT_TRUE(is_one_sided_decision(one_sided));
  one_sided.kind = "copies";
  EXPECT_FALSE(is_one_sided_decision(one_sided));
  EXPECT_EQ(require_remote_copy(std::nullopt).error().message(), "Remote copy unavailable");
  EXPECT_EQ(require_snapshot_entry({}, "x").error().message(), "Remote snapshot unavailable; sync again");
  EXPECT_EQ(require_present(std::optional<int>(), "Local copy unavailable").error().message(), "Local copy unavailable");
}

}  // namespace
}  // namespace quillet::sync
