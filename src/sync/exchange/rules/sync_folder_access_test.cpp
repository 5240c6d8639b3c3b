#include "sync/exchange/rules/sync_folder_access.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/files.h"
#include "core/test_support/env_guard.h"
#include "core/test_support/temp_dir.h"

namespace quillet::sync {
namespace {

namespace fs = std::filesystem;

// A sync folder on disk beside a folder outside it, with the data directory (and so the document store) of the
// test in a third place.
class DirectorySyncFolderReads : public ::testing::Test {
 protected:
  void SetUp() override {
    put(root_.path() / "a.md", "top");
    put(root_.path() / "notes" / "sub" / "b.md", "nested");
    put(outside_.path() / "secret.md", "outside");
    fs::create_directories(outside_.path() / "folder");
    put(outside_.path() / "folder" / "x.md", "outside folder");
  }
  static void put(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  // The names left in the store's exchange area.
  std::vector<std::string> exchange_names() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(data_.path() / "document-store" / "exchange", ec)) {
      names.push_back(e.path().filename());
    }
    return names;
  }

  quillet::test_support::TempDir root_{"sync-folder"};
  quillet::test_support::TempDir outside_{"sync-outside"};
  quillet::test_support::TempDir data_{"sync-data"};
  quillet::test_support::EnvGuard data_dir_{"QUILLET_DATA_DIR", data_.path().string()};
  DirectorySyncFolder folder_{root_.path()};
};

TEST_F(DirectorySyncFolderReads, ReadsFilesInsideTheFolderOnly) {
  fs::create_symlink(outside_.path() / "secret.md", root_.path() / "notes" / "out.md");
  fs::create_directory_symlink(outside_.path() / "folder", root_.path() / "linked");
  put(root_.path() / "notes" / "dir.md" / "inner.md", "a folder in a file's place");

  enum class Outcome { read, not_found, refused };
  struct Case {
    const char* path;
    Outcome outcome;
    const char* text;  // the bytes read, or the refusal's message
  };
  const Case cases[] = {
      {"a.md", Outcome::read, "top"},
      {"notes/sub/b.md", Outcome::read, "nested"},
      {"notes/none.md", Outcome::not_found, nullptr},
      {"none/b.md", Outcome::not_found, nullptr},
      {"a.md/b.md", Outcome::not_found, nullptr},  // a file where a folder should be
      {"notes/out.md", Outcome::refused, "Not a regular file"},  // a link to a file outside
      {"notes/dir.md", Outcome::refused, "Not a regular file"},
      {"linked/x.md", Outcome::refused, "Invalid sync folder path"},  // through a link to a folder outside
      {"../sync-outside/secret.md", Outcome::refused, "Invalid sync folder path"},
      {"notes/../a.md", Outcome::refused, "Invalid sync folder path"},
      {"/etc/passwd", Outcome::refused, "Invalid sync folder path"},
      {"notes\\sub\\b.md", Outcome::refused, "Invalid sync folder path"},
      {"notes//a.md", Outcome::refused, "Invalid sync folder path"},
      {"", Outcome::refused, "Invalid sync folder path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto read = read_sync_document(folder_, c.path);
    switch (c.outcome) {
      case Outcome::read:
        ASSERT_TRUE(read.has_value()) << read.error().full_text();
        EXPECT_EQ(read->bytes, c.text);
        EXPECT_EQ(read->entry.name, c.path);
        EXPECT_EQ(read->entry.size, std::string(c.text).size());
        EXPECT_EQ(read->entry, folder_.stat_entry(c.path).value());
        break;
      case Outcome::not_found:
        ASSERT_FALSE(read.has_value());
        EXPECT_TRUE(read.error().is_os_error(ENOENT) || read.error().is_os_error(ENOTDIR)) << read.error().full_text();
        break;
      case Outcome::refused:
        ASSERT_FALSE(read.has_value());
        EXPECT_EQ(read.error().message(), c.text);
        EXPECT_FALSE(read.error().is_os_error(ENOENT));
        break;
    }
    // The copy read through is kept in the store only while it is read.
    EXPECT_EQ(exchange_names(), std::vector<std::string>());
  }
}

TEST_F(DirectorySyncFolderReads, AnUnreadableFileIsNoAbsence) {
  if (::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind the superuser";
  ASSERT_EQ(::chmod((root_.path() / "a.md").c_str(), 0), 0);
  auto read = read_sync_document(folder_, "a.md");
  ASSERT_FALSE(read.has_value());
  EXPECT_TRUE(read.error().is_os_error(EACCES)) << read.error().full_text();
  EXPECT_EQ(exchange_names(), std::vector<std::string>());
}

TEST_F(DirectorySyncFolderReads, ListsRegularFilesWithoutFollowingLinks) {
  fs::create_symlink(outside_.path() / "secret.md", root_.path() / "notes" / "out.md");
  fs::create_directory_symlink(outside_.path() / "folder", root_.path() / "linked");
  put(root_.path() / ".hidden" / "c.md", "hidden folder");
  put(root_.path() / "notes" / ".d.md", "hidden file");
  ASSERT_EQ(::mkfifo((root_.path() / "notes" / "pipe.md").c_str(), 0600), 0);

  auto entries = folder_.list_entries();
  ASSERT_TRUE(entries.has_value()) << entries.error().full_text();
  std::vector<std::string> names;
  for (const SyncEntry& entry : *entries) names.push_back(entry.name);
  EXPECT_EQ(names, (std::vector<std::string>{"a.md", "notes/sub/b.md"}));
  EXPECT_EQ(entries->front().size, 3u);
  EXPECT_TRUE(entries->front().modified.has_value());
}

TEST_F(DirectorySyncFolderReads, RemovesOnlyInsideTheFolder) {
  fs::create_directory_symlink(outside_.path() / "folder", root_.path() / "linked");
  EXPECT_FALSE(folder_.remove_entry("linked/x.md").has_value());
  EXPECT_FALSE(folder_.remove_entry("../sync-outside/secret.md").has_value());
  EXPECT_TRUE(fs::exists(outside_.path() / "folder" / "x.md"));
  EXPECT_TRUE(fs::exists(outside_.path() / "secret.md"));

  ASSERT_TRUE(folder_.remove_entry("notes/sub/b.md").has_value());
  EXPECT_FALSE(fs::exists(root_.path() / "notes" / "sub" / "b.md"));
  auto again = folder_.remove_entry("notes/sub/b.md");
  ASSERT_FALSE(again.has_value());
  EXPECT_TRUE(again.error().is_os_error(ENOENT));
}

TEST_F(DirectorySyncFolderReads, WritesOnlyInsideTheFolder) {
  fs::create_directory_symlink(outside_.path() / "folder", root_.path() / "linked");
  const fs::path local = data_.path() / "local.md";
  put(local, "written");

  auto refused = folder_.put_file("linked/new.md", local);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "Invalid sync folder path");
  EXPECT_FALSE(fs::exists(outside_.path() / "folder" / "new.md"));
  EXPECT_FALSE(folder_.put_file("../sync-outside/new.md", local).has_value());
  EXPECT_FALSE(fs::exists(outside_.path() / "new.md"));

  // Missing folders are made on the way.
  ASSERT_TRUE(folder_.put_file("fresh/deep/new.md", local).has_value());
  EXPECT_EQ(read_sync_document(folder_, "fresh/deep/new.md").value().bytes, "written");
}

}  // namespace
}  // namespace quillet::sync
