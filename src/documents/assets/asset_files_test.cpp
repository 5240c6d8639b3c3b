#include "documents/assets/asset_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "core/crypto.h"
#include "core/files.h"
#include "core/json/codec_io.h"
#include "core/test_support/env_guard.h"
#include "core/test_support/temp_dir.h"
#include "core/text.h"
#include "documents/archive/test_archive.h"
#include "documents/store/paths.h"
#include "documents/test_store.h"

namespace quillet::documents {
namespace {

namespace fs = std::filesystem;
using test_support::write_archive_bytes;

TEST(AssetPayloadMime, FollowsTheExactExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"a.png", "image/png"},      {"a.jpg", "image/jpeg"},         {"a.jpeg", "image/jpeg"},
      {"a.gif", "image/gif"},      {"a.webp", "image/webp"},        {"a.svg", "image/svg+xml"},
      {"a.PNG", "application/octet-stream"}, {"a.excalidraw", "application/octet-stream"},
      {"a", "application/octet-stream"},
  };
  for (const auto& [name, mime] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(asset_payload_mime(name), mime);
  }
}

class AssetPayloads : public ::testing::Test {
 protected:
  fs::path asset(const std::string& name, const std::string& bytes) {
    const fs::path path = root_ / "library/assets" / name;
    write_archive_bytes(path, bytes);
    return path;
  }
  test_support::TestStore store_;
  const fs::path root_ = document_store_dir();
};

TEST_F(AssetPayloads, AnIntactAssetTravelsAsBase64) {
  const std::string name = core::concat({core::sha256_hex("picture"), ".png"});
  asset(name, "picture");
  auto payload = read_asset_payload(name);
  ASSERT_TRUE(payload.has_value()) << payload.error().full_text();
  EXPECT_EQ(core::json::to_text(*payload),
            core::concat({R"({"data":")", core::base64_encode("picture"), R"(","mime":"image/png"})"}));
}

TEST_F(AssetPayloads, RefusesWhatIsNotTheNamedAsset) {
  const std::string good = core::concat({core::sha256_hex("picture"), ".png"});
  asset(good, "changed");
  std::string upper = core::sha256_hex("upper");
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  asset(core::concat({upper, ".png"}), "upper");
  const std::string linked = core::concat({core::sha256_hex("linked"), ".png"});
  fs::create_symlink(root_ / "library/assets" / good, root_ / "library/assets" / linked);
  struct Case {
    std::string name;
    const char* error;
  };
  const Case cases[] = {
      {good, "Attachment integrity check failed"},
      {core::concat({upper, ".png"}), "Attachment integrity check failed"},
      {linked, "Attachment is unavailable"},
      {core::concat({"assets/", good}), "Invalid asset reference"},
      {core::sha256_hex("x"), "Invalid asset name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto payload = read_asset_payload(c.name);
    ASSERT_FALSE(payload.has_value());
    EXPECT_EQ(payload.error().message(), c.error);
  }
  auto missing = read_asset_payload(core::concat({core::sha256_hex("none"), ".png"}));
  ASSERT_FALSE(missing.has_value());
  EXPECT_TRUE(missing.error().is_os_error(ENOENT));
}

TEST_F(AssetPayloads, AHugeFileIsRefusedBeforeItIsRead) {
  const std::string name = core::concat({core::sha256_hex("huge"), ".png"});
  const fs::path path = asset(name, "");
  fs::resize_file(path, kMaxAssetPayloadBytes + 1);  // sparse: costs no disk
  auto payload = read_asset_payload(name);
  ASSERT_FALSE(payload.has_value());
  EXPECT_EQ(payload.error().message(), "Asset file is too large to read");
}

TEST(FileManager, OpensOnlyAFolderThatResolves) {
  quillet::test_support::TempDir dir{"file-manager"};
  std::vector<fs::path> opened;
  auto record = [&](const fs::path& folder) -> core::Result<void> {
    opened.push_back(folder);
    return {};
  };
  fs::create_directories(dir.path() / "library");
  fs::create_directory_symlink(dir.path() / "library", dir.path() / "link");
  write_archive_bytes(dir.path() / "file", "x");
  ASSERT_TRUE(open_folder_in_file_manager(dir.path() / "link", record).has_value());
  EXPECT_EQ(opened, std::vector<fs::path>{fs::canonical(dir.path() / "library")});
  auto missing = open_folder_in_file_manager(dir.path() / "none", record);
  ASSERT_FALSE(missing.has_value());
  EXPECT_TRUE(missing.error().is_os_error(ENOENT));
  EXPECT_EQ(open_folder_in_file_manager(dir.path() / "file", record).error().message(), "Folder unavailable");
  EXPECT_EQ(opened.size(), 1u);
}

// Runs the launcher against stand-in programs: the one in a relative PATH folder must never run, the one in the
// absolute folder reports its argument and whether it holds a descriptor the test left open.
TEST(FileManager, StartsXdgOpenFromAnAbsoluteFolderWithoutInheritedDescriptors) {
  quillet::test_support::TempDir dir{"xdg-open"};
  const fs::path report = dir.path() / "report";
  ASSERT_EQ(::mkfifo(report.c_str(), 0600), 0);
  auto program = [&](const fs::path& path, const std::string& body) {
    write_archive_bytes(path, core::concat({"#!/bin/sh\n", body, "\n"}));
    fs::permissions(path, fs::perms::owner_all);
  };
  constexpr int kLeaked = 77;
  program(dir.path() / "relative/xdg-open", core::concat({"echo decoy > '", report.string(), "'"}));
  program(dir.path() / "absolute/xdg-open",
          core::concat({"if [ -e /proc/$$/fd/", std::to_string(kLeaked), " ]; then state=leaked; else state=clean; fi\n",
                        "echo \"$1 $state\" > '", report.string(), "'"}));
  const int leaked = ::dup2(::open("/dev/null", O_RDONLY), kLeaked);  // deliberately not close-on-exec
  ASSERT_EQ(leaked, kLeaked);
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  quillet::test_support::EnvGuard path{"PATH", core::concat({"relative:", (dir.path() / "absolute").string()})};
  auto launched = launch_xdg_open("/some/folder");
  fs::current_path(before);
  ::close(leaked);
  ASSERT_TRUE(launched.has_value()) << launched.error().full_text();
  std::ifstream in(report);  // blocks until the program writes its report
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "/some/folder clean");

  quillet::test_support::EnvGuard none{"PATH", "relative"};
  auto refused = launch_xdg_open("/some/folder");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "Could not open the file manager");
}

}  // namespace
}  // namespace quillet::documents
