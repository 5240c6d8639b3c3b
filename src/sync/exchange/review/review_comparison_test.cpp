#include "sync/exchange/review/review_comparison.h"

#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "core/crypto.h"
#include "core/test_support/env_guard.h"
#include "core/test_support/temp_dir.h"
#include "db/db.h"

namespace quillet::sync {
namespace {

namespace fs = std::filesystem;

std::string note_bytes(const std::string& id, const std::string& body) {
  return body + "\n\n<!-- qlt-document\n{\"format\":1,\"id\":\"" + id + "\",\"kind\":\"note\",\"metadata\":{}}\n-->\n";
}

// A sync folder on disk whose listing and copies can be made to fail, counting the copies made.
class FaultyFolder : public DirectorySyncFolder {
 public:
  using DirectorySyncFolder::DirectorySyncFolder;
  std::optional<std::string> list_error;
  std::optional<std::string> copy_error;
  int reads = 0;

  core::Result<std::vector<documents::SyncEntry>> list_entries() override {
    if (list_error) return core::fail(*list_error);
    return DirectorySyncFolder::list_entries();
  }
  core::Result<void> copy_out(std::string_view path, const fs::path& local) override {
    ++reads;
    if (copy_error) return core::fail(*copy_error);
    return DirectorySyncFolder::copy_out(path, local);
  }
};

class ReviewComparison : public ::testing::Test {
 protected:
  void SetUp() override {
    database_.set_document_store_hooks(db::DocumentStoreHooks{
        [this] { return ready_; }, [](core::Connection&) -> core::Result<void> { return {}; },
        [this](core::Connection&) -> core::Result<void> {
          if (commit_error_) return core::fail(*commit_error_);
          return {};
        }});
    state_.root = "/sync/root";
    state_.issues = {{"notes/a.md", "A", "m", "d"}};
  }
  void open() {
    ASSERT_TRUE(database_.init(dir_.path(), [](core::Connection&) -> core::Result<void> { return {}; }).has_value());
  }
  void write_local(const std::string& relative, const std::string& bytes) {
    fs::create_directories((library_ / relative).parent_path());
    std::ofstream(library_ / relative, std::ios::binary) << bytes;
  }
  void write_remote(const std::string& relative, const std::string& bytes) {
    fs::create_directories((sync_dir_.path() / relative).parent_path());
    std::ofstream(sync_dir_.path() / relative, std::ios::binary) << bytes;
  }
  core::Result<DocumentComparison> compare(std::string_view path) {
    return read_review_issue_comparison(folder_, state_, path, with_context_, database_, library_);
  }

  quillet::test_support::TempDir dir_{"review-comparison"};
  quillet::test_support::EnvGuard data_dir_{"QUILLET_DATA_DIR", dir_.path().string()};
  quillet::test_support::TempDir sync_dir_{"review-sync-folder"};
  const fs::path library_ = dir_.path() / "document-store" / "library";
  db::AppDatabase database_;
  bool ready_ = true;
  std::optional<std::string> commit_error_;
  bool with_context_ = false;
  documents::FolderSyncState state_;
  FaultyFolder folder_{sync_dir_.path()};
};

TEST_F(ReviewComparison, ReadsBothCopies) {
  open();
  write_local("notes/a.md", note_bytes("a", "local text"));
  write_remote("notes/a.md", note_bytes("a", "remote text"));
  auto got = compare("notes/a.md");
  ASSERT_TRUE(got.has_value()) << got.error().full_text();
  ASSERT_TRUE(got->local.has_value());
  EXPECT_EQ(got->local->text, "local text");
  EXPECT_TRUE(got->local->mergeable);
  EXPECT_TRUE(got->local->context.documents.empty());
  ASSERT_EQ(got->remote.size(), 1u);
  EXPECT_EQ(got->remote[0].text, "remote text");
  EXPECT_TRUE(got->remote[0].version.starts_with("review:"));
  EXPECT_EQ(got->connection, core::sha256_hex("/sync/root"));
  EXPECT_FALSE(got->stale);
  EXPECT_FALSE(got->review.has_value());
  // The sync-folder copy was read through a scratch copy in the store, which is gone again.
  EXPECT_TRUE(fs::is_empty(dir_.path() / "document-store" / "exchange"));
}

TEST_F(ReviewComparison, ALinkInTheSyncFolderIsNoCopy) {
  open();
  write_local("notes/a.md", note_bytes("a", "local text"));
  std::ofstream(dir_.path() / "elsewhere.md") << note_bytes("a", "outside the sync folder");
  fs::create_directories(sync_dir_.path() / "notes");
  fs::create_symlink(dir_.path() / "elsewhere.md", sync_dir_.path() / "notes" / "a.md");
  auto got = compare("notes/a.md");
  ASSERT_TRUE(got.has_value()) << got.error().full_text();
  EXPECT_TRUE(got->local.has_value());
  EXPECT_TRUE(got->remote.empty());
  EXPECT_EQ(folder_.reads, 0);
}

TEST_F(ReviewComparison, ContextOfBothSidesOnlyWhenAsked) {
  open();
  const std::string linking = "x\n\n<!-- qlt-document\n{\"format\":1,\"id\":\"a\",\"kind\":\"note\",\"metadata\":"
                              "{\"links\":[{\"memo_b_id\":\"b\"}]}}\n-->\n";
  write_local("notes/a.md", linking);
  write_local("notes/b.md", note_bytes("b", "local b"));
  write_remote("notes/a.md", linking);
  auto plain = compare("notes/a.md");
  ASSERT_TRUE(plain.has_value());
  EXPECT_TRUE(plain->local->context.documents.empty());
  EXPECT_TRUE(plain->remote[0].context.issues.empty());

  with_context_ = true;
  auto got = compare("notes/a.md");
  ASSERT_TRUE(got.has_value()) << got.error().full_text();
  ASSERT_EQ(got->local->context.documents.size(), 1u);
  EXPECT_EQ(got->local->context.documents[0]["text"], "local b");
  EXPECT_TRUE(got->remote[0].context.documents.empty());
  EXPECT_EQ(got->remote[0].context.issues, std::vector<std::string>{"Related document is unavailable: notes/b.md"});
}

TEST_F(ReviewComparison, MissingCopiesAreNoError) {
  open();
  write_remote("notes/a.md", note_bytes("a", "remote text"));
  auto remote_only = compare("notes/a.md");
  ASSERT_TRUE(remote_only.has_value()) << remote_only.error().full_text();
  EXPECT_FALSE(remote_only->local.has_value());
  EXPECT_EQ(remote_only->remote.size(), 1u);

  fs::remove(sync_dir_.path() / "notes" / "a.md");
  write_local("notes/a.md", note_bytes("a", "local text"));
  auto local_only = compare("notes/a.md");
  ASSERT_TRUE(local_only.has_value());
  EXPECT_TRUE(local_only->local.has_value());
  EXPECT_TRUE(local_only->remote.empty());
  EXPECT_EQ(folder_.reads, 1);
}

TEST_F(ReviewComparison, Refusals) {
  write_local("notes/a.md", note_bytes("a", "local text"));
  fs::create_directories(dir_.path() / "secret");
  std::ofstream(dir_.path() / "secret" / "x.md") << note_bytes("x", "private");
  write_remote("notes/a.md", note_bytes("a", "remote text"));

  // Not open yet, then not ready.
  auto closed = compare("notes/a.md");
  ASSERT_FALSE(closed.has_value());
  EXPECT_EQ(closed.error().message(), db::kNotInitialized);
  open();
  ready_ = false;
  auto blocked = compare("notes/a.md");
  ASSERT_FALSE(blocked.has_value());
  EXPECT_EQ(blocked.error().message(), db::kStorageBlocked);
  ready_ = true;

  // A path that is not an issue, or an issue path that would leave the library, is refused before any read.
  for (const char* path : {"../../secret/x.md", "/etc/passwd", "notes/./a.md", "notes\\a.md", ""}) {
    SCOPED_TRACE(path);
    state_.issues.push_back({path, "", "", ""});
    auto refused = compare(path);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(), "This item has no active review issue");
    state_.issues.pop_back();
  }
  auto not_an_issue = compare("notes/b.md");
  ASSERT_FALSE(not_an_issue.has_value());
  EXPECT_EQ(folder_.reads, 0);

  folder_.list_error = "listing failed";
  EXPECT_EQ(compare("notes/a.md").error().message(), "listing failed");
  folder_.list_error.reset();
  folder_.copy_error = "read failed";
  EXPECT_EQ(compare("notes/a.md").error().message(), "read failed");
  folder_.copy_error.reset();
  commit_error_ = "commit failed";
  EXPECT_EQ(compare("notes/a.md").error().message(), "commit failed");
}

TEST(ReviewPaths, SafeRelativePaths) {
  for (const char* safe : {"notes/a.md", "labels/~abc.json", "a"}) EXPECT_TRUE(is_safe_sync_folder_path(safe)) << safe;
  for (const char* unsafe : {"", "/a", "a/", "a//b", "../a", "a/..", ".", "a\\b", "a/\x01", "\xff"}) {
    EXPECT_FALSE(is_safe_sync_folder_path(unsafe)) << unsafe;
  }
}

TEST(StaleComparison, HasNoSides) {
  const DocumentComparison stale = stale_comparison("/root");
  EXPECT_TRUE(stale.stale);
  EXPECT_FALSE(stale.local.has_value());
  EXPECT_TRUE(stale.remote.empty());
  EXPECT_EQ(stale.connection, core::sha256_hex("/root"));

  const core::ApiError e = provider_review_unavailable_error();
  EXPECT_EQ(e.code, core::ErrorCode::NotFound);
  EXPECT_EQ(e.message, "Active provider review not found");
  EXPECT_FALSE(e.retryable);
  EXPECT_EQ(e.details["reason"], "review_unavailable");
  EXPECT_EQ(e.details["repair_operations"], nlohmann::json::array({"conflicts.list"}));
}

TEST(ApplyReview, RecordsTheRemovalsOfTheApplyStep) {
  documents::FolderSyncState state;
  state.root = "/root";
  std::string recorded;
  const auto apply = [](std::vector<std::pair<std::string, std::string>>& removals) -> core::Result<int> {
    removals.emplace_back("notes/a.md", "owner");
    return 7;
  };
  auto done = apply_review_and_record_deletions(
      state, apply,
      [&](std::string_view root, const std::vector<std::pair<std::string, std::string>>& removals)
          -> core::Result<void> {
        recorded = std::string(root) + ":" + removals.at(0).first;
        return {};
      });
  ASSERT_TRUE(done.has_value());
  EXPECT_EQ(*done, 7);
  EXPECT_EQ(recorded, "/root:notes/a.md");

  auto failed = apply_review_and_record_deletions(
      state, apply,
      [](std::string_view, const std::vector<std::pair<std::string, std::string>>&) -> core::Result<void> {
        return core::fail("record failed");
      });
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(), "record failed");
}

}  // namespace
}  // namespace quillet::sync
