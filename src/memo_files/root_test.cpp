#include "memo_files/root.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace quillet::memo_files {
namespace {

namespace fs = std::filesystem;

TEST(MemoFilesRoot, RulesInOrder) {
  std::string pattern = (fs::temp_directory_path() / "quillet-memo-files-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  ::setenv("HOME", (root / "home").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);

  // Home folder: Documents/Quillet/files, created.
  ::unsetenv("QUILLET_DATA_DIR");
  EXPECT_EQ(memo_files_root(), root / "home" / "Documents" / "Quillet" / "files");
  EXPECT_TRUE(fs::is_directory(root / "home" / "Documents" / "Quillet" / "files"));

  // The override: "files" under it, nothing created.
  ::setenv("QUILLET_DATA_DIR", (root / "data").c_str(), 1);
  EXPECT_EQ(memo_files_root(), root / "data" / "files");
  EXPECT_FALSE(fs::exists(root / "data"));

  // A generation installed for this data directory wins; one of another data directory is ignored.
  install_file_generation({root / "other", "6f1c0b1e-2a55-4a8e-9f0d-3d1f6f2b9a10"});
  EXPECT_EQ(memo_files_root(), root / "data" / "files");
  install_file_generation({root / "data", "6f1c0b1e-2a55-4a8e-9f0d-3d1f6f2b9a10"});
  EXPECT_EQ(memo_files_root(), root / "data" / "file-generations" / "6f1c0b1e-2a55-4a8e-9f0d-3d1f6f2b9a10");

  // Without override, when the Documents folder cannot be made: "memo_files" in the data directory.
  ::unsetenv("QUILLET_DATA_DIR");
  fs::remove_all(root / "home");
  std::ofstream(root / "home") << "a file where the home folder should be";
  EXPECT_EQ(memo_files_root(), root / "xdg" / "quillet" / "memo_files");

  ::unsetenv("HOME");
  ::unsetenv("XDG_DATA_HOME");
  fs::remove_all(root);
}

}  // namespace
}  // namespace quillet::memo_files
