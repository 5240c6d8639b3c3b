#include "memo_files/root.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "core/test_support/env_guard.h"
#include "core/test_support/temp_dir.h"

namespace quillet::memo_files {
namespace {

namespace fs = std::filesystem;

mode_t mode_of(const fs::path& path) {
  struct stat st{};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(MemoFilesRoot, RulesInOrder) {
  const quillet::test_support::TempDir temp("memo-files");
  const fs::path& root = temp.path();
  quillet::test_support::EnvGuard env;
  env.set("HOME", (root / "home").string());
  env.set("XDG_DATA_HOME", (root / "xdg").string());

  // Home folder: Documents/Quillet/files, created with its missing parents for the owner only (the home folder
  // and its Documents folder exist and keep their modes).
  fs::create_directories(root / "home" / "Documents");
  fs::permissions(root / "home" / "Documents", fs::perms(0755));
  env.unset("QUILLET_DATA_DIR");
  EXPECT_EQ(memo_files_root(), root / "home" / "Documents" / "Quillet" / "files");
  EXPECT_TRUE(fs::is_directory(root / "home" / "Documents" / "Quillet" / "files"));
  EXPECT_EQ(mode_of(root / "home" / "Documents" / "Quillet" / "files"), 0700u);
  EXPECT_EQ(mode_of(root / "home" / "Documents" / "Quillet"), 0700u);
  EXPECT_EQ(mode_of(root / "home" / "Documents"), 0755u);
  // An existing folder is taken as it is: never loosened, nor tightened.
  fs::permissions(root / "home" / "Documents" / "Quillet" / "files", fs::perms(0750));
  EXPECT_EQ(memo_files_root(), root / "home" / "Documents" / "Quillet" / "files");
  EXPECT_EQ(mode_of(root / "home" / "Documents" / "Quillet" / "files"), 0750u);

  // The override: "files" under it, nothing created.
  env.set("QUILLET_DATA_DIR", (root / "data").string());
  EXPECT_EQ(memo_files_root(), root / "data" / "files");
  EXPECT_FALSE(fs::exists(root / "data"));

  // A generation installed for this data directory wins; one of another data directory is ignored.
  install_file_generation({root / "other", "6f1c0b1e-2a55-4a8e-9f0d-3d1f6f2b9a10"});
  EXPECT_EQ(memo_files_root(), root / "data" / "files");
  install_file_generation({root / "data", "6f1c0b1e-2a55-4a8e-9f0d-3d1f6f2b9a10"});
  EXPECT_EQ(memo_files_root(), root / "data" / "file-generations" / "6f1c0b1e-2a55-4a8e-9f0d-3d1f6f2b9a10");

  // Without override, when the Documents folder cannot be made: "memo_files" in the data directory.
  env.unset("QUILLET_DATA_DIR");
  fs::remove_all(root / "home");
  std::ofstream(root / "home") << "a file where the home folder should be";
  EXPECT_EQ(memo_files_root(), root / "xdg" / "quillet" / "memo_files");
}

}  // namespace
}  // namespace quillet::memo_files
