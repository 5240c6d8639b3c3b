#include "documents/store/pending.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "core/crypto.h"
#include "core/json/codec_io.h"
#include "core/test_support/temp_dir.h"
#include "documents/store/file_io.h"

namespace quillet::documents {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void put(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

unsigned mode_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

class PendingBatchTest : public ::testing::Test {
 protected:
  quillet::test_support::TempDir dir_{"pending"};
  const fs::path root_ = dir_.path() / "document-store";
  const fs::path pending_ = root_ / "pending";
};

TEST(PendingPathRule, RefusesEscapesAndTheBatchArea) {
  struct Case {
    std::string path;
    bool safe;
  };
  const Case cases[] = {
      {"", false},
      {"/library/notes/a.md", false},
      {".", false},
      {"./library/a.md", false},
      {"library/../a.md", false},
      {"..", false},
      {"library/notes/..", false},
      {"library\\notes\\a.md", false},
      {"C:/a.md", false},
      {"library/notes/a:b.md", false},
      {std::string("library/notes/a\0.md", 19), false},
      {"pending/ready.json", false},
      {"pending", false},
      {"pending/3", false},
      {"library//notes/a.md", true},
      {"library/./notes/a.md", true},
      {"library/notes/", true},
      {"library/pending/a.md", true},
      {"pendings/a", true},
      {"exchange/deletion-intents.json", true},
      {"library/notes/.../a.md", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(is_safe_document_path(c.path), c.safe);
  }
}

TEST_F(PendingBatchTest, StagesNumberedFilesAndCommitsThemInOrder) {
  put(root_ / "library/notes/gone.md", "old");
  {
    auto batch = open_pending_batch(root_);
    ASSERT_TRUE(batch.has_value()) << batch.error().full_text();
    ASSERT_TRUE(stage_file(*batch, "library/notes/a.md", "alpha").has_value());
    ASSERT_TRUE(stage_file(*batch, "library/notes/gone.md", std::nullopt).has_value());
    ASSERT_TRUE(stage_file(*batch, "library/labels/b.json", "beta").has_value());
    EXPECT_EQ(slurp(pending_ / "0"), "alpha");
    EXPECT_FALSE(fs::exists(pending_ / "1"));
    EXPECT_EQ(slurp(pending_ / "2"), "beta");
    EXPECT_EQ(mode_of(pending_ / "0"), 0600u);
    EXPECT_EQ(mode_of(pending_), 0700u);
    EXPECT_FALSE(fs::exists(root_ / "library/notes/a.md"));  // staged only
    ASSERT_TRUE(commit_pending_batch(std::move(*batch)).has_value());
  }
  EXPECT_EQ(slurp(root_ / "library/notes/a.md"), "alpha");
  EXPECT_EQ(slurp(root_ / "library/labels/b.json"), "beta");
  EXPECT_FALSE(fs::exists(root_ / "library/notes/gone.md"));
  EXPECT_EQ(mode_of(root_ / "library/notes/a.md"), 0600u);
  EXPECT_EQ(mode_of(root_ / "library/labels"), 0700u);
  EXPECT_TRUE(fs::is_empty(pending_));  // ready list and staged files removed
}

TEST_F(PendingBatchTest, StagingNeverWritesThroughALeftoverLink) {
  // A batch cut short after placing leaves "pending/0" as a second name of the library file it placed.
  put(root_ / "library/notes/a.md", "published");
  fs::create_directories(pending_);
  fs::create_hard_link(root_ / "library/notes/a.md", pending_ / "0");
  auto batch = open_pending_batch(root_);
  ASSERT_TRUE(batch.has_value());
  ASSERT_TRUE(stage_file(*batch, "library/notes/b.md", "staged").has_value());
  EXPECT_EQ(slurp(root_ / "library/notes/a.md"), "published");
  EXPECT_EQ(slurp(pending_ / "0"), "staged");
}

TEST_F(PendingBatchTest, EmptyBatchWritesNothing) {
  auto batch = open_pending_batch(root_);
  ASSERT_TRUE(batch.has_value());
  ASSERT_TRUE(commit_pending_batch(std::move(*batch)).has_value());
  EXPECT_TRUE(fs::is_empty(pending_));
}

TEST_F(PendingBatchTest, UnsafePathIsRefusedBeforeAnythingIsStaged) {
  auto batch = open_pending_batch(root_);
  ASSERT_TRUE(batch.has_value());
  auto staged = stage_file(*batch, "pending/ready.json", "[]");
  ASSERT_FALSE(staged.has_value());
  EXPECT_EQ(staged.error().message(), "Unsafe document path");
  EXPECT_TRUE(batch->entries().empty());
  EXPECT_TRUE(fs::is_empty(pending_));
}

TEST_F(PendingBatchTest, ReadyListIsCompactAndNamesEveryEntry) {
  // A committed batch whose placement has not run yet: the ready list stays for inspection until recovery.
  put(pending_ / "0", "alpha");
  const std::string ready = "[{\"path\":\"library/notes/a.md\",\"checksum\":\"" + core::sha256_hex("alpha") +
                            "\"},{\"path\":\"library/notes/b.md\",\"checksum\":null}]";
  put(pending_ / "ready.json", ready);
  auto batch = open_pending_batch(root_);  // opening completes it first
  ASSERT_TRUE(batch.has_value()) << batch.error().full_text();
  EXPECT_EQ(slurp(root_ / "library/notes/a.md"), "alpha");
  EXPECT_FALSE(fs::exists(pending_ / "ready.json"));
  EXPECT_FALSE(fs::exists(pending_ / "0"));

  // The text a commit writes is the same compact form.
  ASSERT_TRUE(stage_file(*batch, "library/notes/a.md", "alpha").has_value());
  ASSERT_TRUE(stage_file(*batch, "library/notes/b.md", std::nullopt).has_value());
  EXPECT_EQ(core::json::to_text(batch->entries()), ready);
}

TEST_F(PendingBatchTest, RecoveryReadsEveryAcceptedFormAndRefusesBrokenLists) {
  const std::string sum = core::sha256_hex("x");
  struct Case {
    std::string ready;
    std::string error;  // empty: applied
  };
  const Case cases[] = {
      {"[]", ""},
      {" [ [\"library/a.md\", \"" + sum + "\"] ]\n", ""},
      {"[{\"path\":\"library/a.md\",\"checksum\":\"" + sum + "\"}] x", "trailing characters at line 1 column"},
      {"[{\"path\":\"/etc/a\",\"checksum\":null}]", "Invalid local recovery path"},
      {"[{\"path\":\"library/../../a\",\"checksum\":null}]", "Invalid local recovery path"},
      {"[{\"path\":\"library/a.md\",\"checksum\":\"" + core::sha256_hex("y") + "\"}]", "Damaged local recovery data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ready);
    fs::remove_all(root_);
    put(pending_ / "0", "x");
    put(pending_ / "ready.json", c.ready);
    auto recovered = recover_pending_area_locked(root_);
    if (c.error.empty()) {
      ASSERT_TRUE(recovered.has_value()) << recovered.error().full_text();
      EXPECT_FALSE(fs::exists(pending_ / "ready.json"));
    } else {
      ASSERT_FALSE(recovered.has_value());
      EXPECT_TRUE(recovered.error().message().starts_with(c.error)) << recovered.error().message();
      EXPECT_TRUE(fs::exists(pending_ / "ready.json"));  // stays committed for the next try
    }
  }
}

TEST_F(PendingBatchTest, RemovalsSkipMissingTargetsAndRefuseFolders) {
  put(pending_ / "ready.json", "[{\"path\":\"library/missing.md\",\"checksum\":null}]");
  ASSERT_TRUE(recover_pending_area_locked(root_).has_value());

  fs::create_directories(root_ / "library/notes/dir.md");
  put(pending_ / "ready.json", "[{\"path\":\"library/notes/dir.md\",\"checksum\":null}]");
  auto recovered = recover_pending_area_locked(root_);
  ASSERT_FALSE(recovered.has_value());
  EXPECT_EQ(recovered.error().message(), "Invalid document file");
  EXPECT_TRUE(fs::is_directory(root_ / "library/notes/dir.md"));
}

TEST_F(PendingBatchTest, UnreadableReadyListIsAnErrorNotAnEmptyArea) {
  // A ready list that exists but cannot be read must block the next batch: treating it as absent would let that
  // batch write over the staged files of a committed one.
  fs::create_directories(pending_ / "ready.json");
  put(pending_ / "0", "committed");
  auto batch = open_pending_batch(root_);
  ASSERT_FALSE(batch.has_value());
  EXPECT_EQ(batch.error().message(), "Invalid document file");
  EXPECT_EQ(slurp(pending_ / "0"), "committed");
}

TEST_F(PendingBatchTest, CopiesRegularFilesOnlyAndLeavesNoTemporaryName) {
  put(dir_.path() / "source.md", "copy me");
  fs::create_symlink(dir_.path() / "source.md", dir_.path() / "link.md");
  auto batch = open_pending_batch(root_);
  ASSERT_TRUE(batch.has_value());
  auto refused = stage_file_copy(*batch, "trash/notes/a.md", dir_.path() / "link.md");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "Invalid document file");
  refused = stage_file_copy(*batch, "trash/notes/a.md", dir_.path());
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "Invalid document file");

  ASSERT_TRUE(stage_file_copy(*batch, "trash/notes/a.md", dir_.path() / "source.md").has_value());
  ASSERT_EQ(batch->entries().size(), 1u);
  EXPECT_EQ(batch->entries()[0].checksum, core::sha256_hex("copy me"));
  ASSERT_TRUE(commit_pending_batch(std::move(*batch)).has_value());
  EXPECT_EQ(slurp(root_ / "trash/notes/a.md"), "copy me");

  // Placing onto a name that already is a link of the same file keeps one name and no temporary file.
  ASSERT_TRUE(link_or_write_file(root_ / "trash/notes/a.md", root_ / "trash/notes/b.md", "copy me").has_value());
  ASSERT_TRUE(link_or_write_file(root_ / "trash/notes/a.md", root_ / "trash/notes/b.md", "copy me").has_value());
  std::size_t names = 0;
  for (const auto& entry : fs::directory_iterator(root_ / "trash/notes")) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".qlt-")) << entry.path();
    ++names;
  }
  EXPECT_EQ(names, 2u);

  auto no_parent = link_or_write_file(root_ / "trash/notes/a.md", "b.md", "copy me");
  ASSERT_FALSE(no_parent.has_value());
  EXPECT_EQ(no_parent.error().message(), "File has no parent");
}

TEST_F(PendingBatchTest, CopyFromAnotherVolumeIsWrittenInstead) {
  // /dev/shm is a memory file system: a hard link from there into the store fails and the bytes are written.
  if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no second file system at /dev/shm";
  quillet::test_support::TempDir other_volume{"pending-other"};
  const fs::path source = fs::path("/dev/shm") / other_volume.path().filename();
  fs::create_directories(source);
  put(source / "a.md", "elsewhere");
  auto batch = open_pending_batch(root_);
  ASSERT_TRUE(batch.has_value());
  auto copied = stage_file_copy(*batch, "trash/notes/a.md", source / "a.md");
  fs::remove_all(source);
  ASSERT_TRUE(copied.has_value()) << copied.error().full_text();
  ASSERT_TRUE(commit_pending_batch(std::move(*batch)).has_value());
  EXPECT_EQ(slurp(root_ / "trash/notes/a.md"), "elsewhere");
}

TEST_F(PendingBatchTest, ReadsOverTheSizeBoundAreRefused) {
  const fs::path big = dir_.path() / "big.md";
  put(big, "");
  fs::resize_file(big, kMaxStoreFileBytes + 1);  // sparse: nothing is really written
  auto batch = open_pending_batch(root_);
  ASSERT_TRUE(batch.has_value());
  auto copied = stage_file_copy(*batch, "trash/notes/big.md", big);
  ASSERT_FALSE(copied.has_value());
  EXPECT_EQ(copied.error().message(), "Document store file exceeds the size limit");
  EXPECT_TRUE(batch->entries().empty());
}

TEST_F(PendingBatchTest, SecondBatchWaitsForTheFirst) {
  auto first = open_pending_batch(root_);
  ASSERT_TRUE(first.has_value());
  // The second opener can only get its batch once the first is committed, so it always sees the first's file.
  auto second = std::async(std::launch::async, [&] {
    auto batch = open_pending_batch(root_);
    return batch.has_value() && fs::exists(root_ / "library/a.md");
  });
  ASSERT_TRUE(stage_file(*first, "library/a.md", "first").has_value());
  ASSERT_TRUE(commit_pending_batch(std::move(*first)).has_value());
  EXPECT_TRUE(second.get());
}

}  // namespace
}  // namespace quillet::documents
