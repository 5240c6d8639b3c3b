// The asset library's safe forms: owner-only folders and files, damaged library files replaced, new assets
// flushed with their folder, failures to look at the library reported, and bounded reads.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/crypto.h"
#include "core/error.h"
#include "core/files.h"
#include "core/internal/file_syscalls.h"
#include "documents/assets/assets.h"
#include "documents/store/paths.h"
#include "documents/test_store.h"

namespace quillet::documents {
namespace {

namespace fs = std::filesystem;

unsigned mode_bits(const fs::path& path) {
  struct stat st{};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

ino_t inode_number(const fs::path& path) {
  struct stat st{};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_ino;
}

// Records the path of every descriptor flushed while it lives, in order.
class FlushRecorder {
 public:
  FlushRecorder() {
    recorded().clear();
    core::internal::file_syscalls().fsync = [](int fd) {
      char link[64];
      std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
      std::error_code ec;
      recorded().push_back(fs::read_symlink(link, ec));
      return ::fsync(fd);
    };
  }
  ~FlushRecorder() { core::internal::file_syscalls() = core::internal::default_file_syscalls(); }
  FlushRecorder(const FlushRecorder&) = delete;
  FlushRecorder& operator=(const FlushRecorder&) = delete;

  static std::vector<fs::path>& recorded() {
    static std::vector<fs::path> paths;
    return paths;
  }
};

TEST(AssetLibrarySafety, FoldersAndFilesAreTheOwnersOnly) {
  const mode_t old_mask = ::umask(022);
  test_support::TestStore store;
  const std::string captured = capture_attachment(store.db(), store.attachment("a.png", "A"), false).value();
  const std::string stored = store_asset_bytes("B", "png").value();
  const fs::path assets_dir = document_store_dir() / "library" / "assets";
  EXPECT_EQ(mode_bits(assets_dir), 0700u);
  EXPECT_EQ(mode_bits(assets_dir.parent_path()), 0700u);
  EXPECT_EQ(mode_bits(resolve_asset_path(captured).value()), 0600u);
  EXPECT_EQ(mode_bits(resolve_asset_path(stored).value()), 0600u);

  const fs::path restored = memo_files_root() / "restored.png";
  ASSERT_TRUE(restore_asset(store.db(), captured, restored).has_value());
  EXPECT_EQ(mode_bits(restored), 0600u);

  // A library folder that an earlier version made with a wider mode is used as it is, never changed.
  ASSERT_EQ(::chmod(assets_dir.c_str(), 0755), 0);
  EXPECT_TRUE(capture_attachment(store.db(), store.attachment("c.png", "C"), false).has_value());
  EXPECT_EQ(mode_bits(assets_dir), 0755u);
  ::umask(old_mask);
}

TEST(AssetLibrarySafety, AFileUnderTheAssetsNameIsTrustedOnlyWhenItsBytesMatch) {
  test_support::TestStore store;
  const std::string reference = "assets/" + core::sha256_hex("bytes") + ".png";
  const fs::path library_file = resolve_asset_path(reference).value();
  const fs::path outside = store.root() / "outside.png";
  std::ofstream(outside) << "outside";

  struct Case {
    const char* name;
    void (*damage)(const fs::path& library_file, const fs::path& outside);
  };
  const Case cases[] = {
      {"truncated", [](const fs::path& f, const fs::path&) { fs::resize_file(f, 2); }},
      {"other bytes", [](const fs::path& f, const fs::path&) { ASSERT_TRUE(core::write_file_atomically(f, "BYTES")); }},
      {"a link to another file",
       [](const fs::path& f, const fs::path& o) {
         fs::remove(f);
         fs::create_symlink(o, f);
       }},
      {"a dangling link",
       [](const fs::path& f, const fs::path& o) {
         fs::remove(f);
         fs::create_symlink(o.string() + ".gone", f);
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Capture: a new source each time, so the asset cache does not answer.
    ASSERT_TRUE(store_asset_bytes("bytes", "png").has_value());
    c.damage(library_file, outside);
    const fs::path source = store.attachment("s" + std::to_string(++n) + ".png", "bytes");
    EXPECT_EQ(capture_attachment(store.db(), source, false).value(), reference);
    EXPECT_TRUE(verify_asset_integrity(reference, library_file).has_value());

    // Storing bytes.
    c.damage(library_file, outside);
    EXPECT_EQ(store_asset_bytes("bytes", "png").value(), reference);
    EXPECT_TRUE(verify_asset_integrity(reference, library_file).has_value());
    EXPECT_EQ(core::read_regular_file(outside).value(), "outside");
  }

  // An intact file stays the same file.
  const ino_t before = inode_number(library_file);
  EXPECT_EQ(capture_attachment(store.db(), store.attachment("again.png", "bytes"), false).value(), reference);
  EXPECT_EQ(store_asset_bytes("bytes", "png").value(), reference);
  EXPECT_EQ(inode_number(library_file), before);
}

TEST(AssetLibrarySafety, ANewAssetIsFlushedWithItsFolderBeforeItsReferenceIsReturned) {
  test_support::TestStore store;
  const fs::path source = store.attachment("a.png", "A");
  const fs::path assets_dir = document_store_dir() / "library" / "assets";
  std::string reference;
  {
    const FlushRecorder recorder;
    reference = capture_attachment(store.db(), source, false).value();
  }
  const std::vector<fs::path>& flushed = FlushRecorder::recorded();
  // The temp file's bytes first (it is renamed afterwards, so its descriptor names the temp path), then the folder
  // that received the rename.
  const auto temp = std::find_if(flushed.begin(), flushed.end(), [&](const fs::path& p) {
    return p.parent_path() == assets_dir && p.filename().string().starts_with(".qlt-");
  });
  ASSERT_NE(temp, flushed.end());
  EXPECT_NE(std::find(temp, flushed.end(), assets_dir), flushed.end());

  const fs::path destination = memo_files_root() / "restored.png";
  {
    const FlushRecorder recorder;
    ASSERT_TRUE(restore_asset(store.db(), reference, destination).has_value());
  }
  EXPECT_EQ(FlushRecorder::recorded().back(), memo_files_root());
}

TEST(AssetLibrarySafety, AFailureToLookIsNeverTakenForAMissingFile) {
  test_support::TestStore store;
  const std::string reference = "assets/" + core::sha256_hex("A") + ".png";
  const fs::path source = store.attachment("a.png", "A");
  ASSERT_EQ(capture_attachment(store.db(), source, false).value(), reference);

  // The assets folder becomes a link to itself: every look inside it fails with "too many levels of links".
  const fs::path assets_dir = document_store_dir() / "library" / "assets";
  fs::remove_all(assets_dir);
  fs::create_directory_symlink(assets_dir, assets_dir);
  const fs::path library_file = resolve_asset_path(reference).value();

  auto is_loop = [](const core::Error& e) { return e.is_os_error(ELOOP); };
  auto restored = restore_asset(store.db(), reference, library_file);
  ASSERT_FALSE(restored.has_value());
  EXPECT_TRUE(is_loop(restored.error())) << restored.error().full_text();  // not "Attachment has not arrived"
  auto captured = capture_attachment(store.db(), source, false);  // cached: the library is looked at first
  ASSERT_FALSE(captured.has_value());
  EXPECT_TRUE(is_loop(captured.error())) << captured.error().full_text();
  auto stored = store_asset_bytes("A", "png");
  ASSERT_FALSE(stored.has_value());
  EXPECT_TRUE(is_loop(stored.error())) << stored.error().full_text();
}

TEST(AssetLibrarySafety, ReadsAreBounded) {
  test_support::TestStore store;
  const fs::path path = store.root() / "drawing.excalidraw";
  std::ofstream(path) << std::string(100, 'x');
  EXPECT_EQ(read_asset_file(path, 100).value().size(), 100u);
  EXPECT_EQ(read_asset_file(path, 99).error().full_text(), "Asset file is too large to read");
  fs::create_symlink(path, store.root() / "link.excalidraw");
  EXPECT_EQ(read_asset_file(store.root() / "link.excalidraw").error().full_text(),
            "Too many levels of symbolic links (os error 40)");
}

}  // namespace
}  // namespace quillet::documents
