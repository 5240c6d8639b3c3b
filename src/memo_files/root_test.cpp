#include "memo_files/root.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "core/testing/env_guard.h"
#include "core/testing/temp_dir.h"

namespace quillet::memo_files {
namespace {

namespace fs = std::filesystem;

TEST(MemoFilesRoot, RulesInOrder) {
  const quillet::testing::TempDir temp("memo-files");
  const fs::path& root = temp.path();
  quillet::testing::EnvGuard env;
  env.set("HOME", (root / "home").string());
  env.set("XDG_DATA_HOME", (root / "xdg").string());

  // Home folder: Documents/Quillet/files, created.
  env.unset("QUILLET_DATA_DIR");
  EXPECT_EQ(memo_files_root(), root / "home" / "Documents" / "Quillet" / "files");
  EXPECT_TRUE(fs::is_directory(root / "home" / "Documents" / "Quillet" / "files"));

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
