#include "documents/assets/assets.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/crypto.h"
#include "core/files.h"
#include "core/json/parse.h"
#include "documents/projection/embedded.h"
#include "documents/store/paths.h"
#include "documents/test_store.h"

namespace quillet::documents {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string hex(char digit) { return std::string(64, digit); }

int count_rows(core::Connection& db, const char* sql) {
  auto st = db.prepare(sql);
  return static_cast<int>(st->query_one([](const core::Statement& r) { return r.column_int64(0); }).value().value());
}

TEST(AssetReferences, Resolve) {
  test_support::TestStore store;
  EXPECT_EQ(resolve_asset_path("assets/" + hex('a') + ".png").value(),
            store.root() / "document-store/library/assets" / (hex('a') + ".png"));
  EXPECT_TRUE(resolve_asset_path("assets/" + hex('A') + ".PNG").has_value());
  EXPECT_TRUE(resolve_asset_path("assets/" + hex('0') + ".abcdefghijklmnop").has_value());
  struct Case {
    std::string reference;
    const char* message;
  };
  const Case cases[] = {
      {"assets/abc.png", "Invalid asset reference"},
      {"assets/" + hex('a') + ".", "Invalid asset reference"},
      {"assets/" + hex('a') + ".abcdefghijklmnopq", "Invalid asset reference"},
      {"assets/" + hex('a') + ".tar.gz", "Invalid asset reference"},
      {"assets/" + hex('a') + ".p-g", "Invalid asset reference"},
      {"assets/" + hex('g') + ".png", "Invalid asset reference"},
      {"assets/" + hex('a'), "Invalid asset name"},
      {"Assets/" + hex('a') + ".png", "Invalid asset reference"},
      {"assets", "Invalid asset reference"},
      {"../assets/" + hex('a') + ".png", "Invalid asset reference"},
      {"assets/../" + hex('a').substr(3) + ".png", "Invalid asset reference"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    auto resolved = resolve_asset_path(c.reference);
    ASSERT_FALSE(resolved.has_value());
    EXPECT_EQ(resolved.error().full_text(), c.message);
  }
}

TEST(AssetLibrary, CaptureUsesTheCacheAndTheLibrary) {
  test_support::TestStore store;
  const fs::path photo = store.attachment("photo.png", "bytes");
  const std::string expected = "assets/" + core::sha256_hex("bytes") + ".png";
  EXPECT_EQ(capture_attachment(store.db(), photo, true).value(), expected);
  const fs::path library_file = resolve_asset_path(expected).value();
  EXPECT_EQ(core::read_regular_file(library_file).value(), "bytes");
  EXPECT_EQ(lookup_cached_asset(store.db(), photo).value(), expected);

  // Same size and modification time: recognised from the cache without being read (other bytes put in place with
  // the old time would otherwise give another asset).
  struct stat before{};
  ASSERT_EQ(::stat(photo.c_str(), &before), 0);
  store.attachment("photo.png", "BYTES");
  const struct timespec old_time[2] = {before.st_mtim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, photo.c_str(), old_time, 0), 0);
  EXPECT_EQ(capture_attachment(store.db(), photo, true).value(), expected);

  // Equal bytes under another name: one asset file, two cache rows, the extension in lower case.
  const fs::path upper = store.attachment("PHOTO.PNG", "bytes");
  EXPECT_EQ(capture_attachment(store.db(), upper, true).value(), expected);
  EXPECT_EQ(count_rows(store.db(), "SELECT COUNT(*) FROM document_asset_cache"), 2);

  // Touched: no longer in the cache, so it is read and hashed again.
  const struct timespec later[2] = {{1800000000, 0}, {1800000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, photo.c_str(), later, 0), 0);
  EXPECT_EQ(lookup_cached_asset(store.db(), photo).value(), std::nullopt);
  EXPECT_EQ(capture_attachment(store.db(), photo, true).value(), "assets/" + core::sha256_hex("BYTES") + ".png");
  store.attachment("photo.png", "bytes");

  // The library file is gone: the cached reference is not trusted, the bytes are copied again.
  fs::remove(library_file);
  EXPECT_EQ(capture_attachment(store.db(), photo, true).value(), expected);
  EXPECT_TRUE(fs::is_regular_file(library_file));

  // No temporary files are left behind.
  for (const auto& entry : fs::directory_iterator(library_file.parent_path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".qlt-")) << entry.path();
  }
}

TEST(AssetLibrary, CaptureExtensions) {
  test_support::TestStore store;
  struct Case {
    const char* name;
    const char* extension;
  };
  const Case cases[] = {{"noext", "bin"}, {".hidden", "bin"}, {"a.abcdefghijklmnopq", "bin"}, {"a.t\xC3\xA9", "bin"},
                        {"a.Tar.GZ", "gz"}, {"a.", "bin"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = store.attachment(c.name, c.name);
    EXPECT_EQ(capture_attachment(store.db(), path, false).value(),
              "assets/" + core::sha256_hex(c.name) + "." + c.extension);
  }
}

TEST(AssetLibrary, FingerprintRefusesWhatIsNotARegularFile) {
  test_support::TestStore store;
  const fs::path target = store.attachment("target.png", "x");
  fs::create_symlink(target, memo_files_root() / "link.png");
  for (const fs::path& path : {memo_files_root() / "link.png", memo_files_root()}) {
    SCOPED_TRACE(path.string());
    EXPECT_EQ(file_fingerprint(path).error().full_text(), "Attachment is not a regular file");
    EXPECT_EQ(capture_attachment(store.db(), path, true).error().full_text(), "Attachment is not a regular file");
  }
  const struct timespec when[2] = {{1700000000, 5}, {1700000000, 5}};
  ASSERT_EQ(::utimensat(AT_FDCWD, target.c_str(), when, 0), 0);
  EXPECT_EQ(file_fingerprint(target).value(), (FileFingerprint{1, "1700000000000000005"}));
  EXPECT_EQ(file_fingerprint(memo_files_root() / "missing").error().find<core::OsError>()->code, ENOENT);
}

TEST(AssetLibrary, StoreBytesWritesOnce) {
  test_support::TestStore store;
  const std::string reference = store_asset_bytes("img", "png").value();
  EXPECT_EQ(reference, "assets/" + core::sha256_hex("img") + ".png");
  const fs::path path = resolve_asset_path(reference).value();
  const auto first_write = fs::last_write_time(path);
  EXPECT_EQ(store_asset_bytes("img", "png").value(), reference);
  EXPECT_EQ(fs::last_write_time(path), first_write);
  EXPECT_NE(store_asset_bytes("img", "gif").value(), reference);
  EXPECT_EQ(store_asset_bytes("img", "p/g").error().full_text(), "Invalid asset reference");
}

TEST(EmbeddedImages, DecodeDataUri) {
  const std::string png = core::base64_encode("PNG");
  auto decoded = decode_data_uri("data:IMAGE/JPEG;base64," + png);
  ASSERT_TRUE(decoded.has_value()) << decoded.error().full_text();
  EXPECT_EQ(decoded->bytes, "PNG");
  EXPECT_EQ(decoded->extension, "jpg");
  EXPECT_EQ(decoded->media_type, "IMAGE/JPEG");
  EXPECT_EQ(decode_data_uri("data:image/svg+xml;charset=utf-8;base64," + png)->extension, "svg");

  struct Case {
    std::string uri;
    const char* message;
  };
  const Case cases[] = {
      {"data:image/png;base64", "Invalid embedded image"},
      {"data,", "Invalid image URI"},
      {"http:image/png;base64,AAAA", "Invalid image URI"},
      {"data:image/png,AAAA", "Embedded images must be base64 encoded"},
      {"data:Image/TIFF;base64," + png, "Unsupported embedded image: Image/TIFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    auto result = decode_data_uri(c.uri);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().full_text(), c.message);
  }
  // Missing padding and line breaks fail with the decoder's own message.
  EXPECT_FALSE(decode_data_uri("data:image/png;base64,UE5H\nUE5H").has_value());
  EXPECT_FALSE(decode_data_uri("data:image/png;base64,UE4").has_value());
}

TEST(EmbeddedImages, DecodeEmbeddedImageOfAnyType) {
  const std::string png = core::base64_encode("PNG");
  auto decoded = decode_embedded_image("data:Image/TIFF;x=1;base64," + png);
  ASSERT_TRUE(decoded.has_value()) << decoded.error().full_text();
  EXPECT_EQ(decoded->media_type, "Image/TIFF");
  EXPECT_EQ(decoded->bytes, "PNG");
  EXPECT_EQ(decode_embedded_image("data:;base64,").value().bytes, "");

  struct Case {
    std::string uri;
    const char* message;
  };
  const Case cases[] = {
      {"data:image/png;base64", "Invalid embedded image"},
      {"dat:image/png;base64,AAAA", "Invalid image URI"},
      {"data:image/png;base64;x,AAAA", "Embedded images must be base64 encoded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    auto result = decode_embedded_image(c.uri);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().full_text(), c.message);
  }
  EXPECT_FALSE(decode_embedded_image("data:image/png;base64,UE4").has_value());
}

TEST(EmbeddedImages, DrawingAssetReferences) {
  EXPECT_THAT(drawing_asset_references(R"({"files":{"b":{"dataURL":"qlt-asset:assets/b.png"},)"
                                       R"("a":{"dataURL":"qlt-asset:assets/a.png"},"c":{"dataURL":"data:image/png;base64,AA=="},)"
                                       R"("d":{"dataURL":"qlt-asset:"},"e":{"dataURL":7},"f":3}} )"),
              ElementsAre("assets/a.png", "assets/b.png", ""));
  EXPECT_THAT(drawing_asset_references("not json"), IsEmpty());
  EXPECT_THAT(drawing_asset_references(R"({"files":[1]})"), IsEmpty());
  EXPECT_THAT(drawing_asset_references("{} x"), IsEmpty());
}

TEST(EmbeddedImages, CaptureConvertsDrawingImages) {
  test_support::TestStore store;
  const std::string image = core::base64_encode("GIFDATA");
  const std::string drawing = R"({"type":"excalidraw","files":{"i1":{"dataURL":"data:image/GIF;base64,)" + image +
                              R"(","mimeType":"image/gif"},"i2":{"dataURL":"qlt-asset:assets/)" + hex('b') +
                              R"(.png"}},"elements":[1.5]})";
  const fs::path path = store.attachment("plan.excalidraw", drawing);

  // Without the flag the drawing is stored as it is.
  EXPECT_EQ(capture_attachment(store.db(), path, false).value(),
            "assets/" + core::sha256_hex(drawing) + ".excalidraw");

  store.exec("DELETE FROM document_asset_cache");
  const std::string reference = capture_attachment(store.db(), path, true).value();
  const std::string stored = core::read_regular_file(resolve_asset_path(reference).value()).value();
  EXPECT_EQ(reference, "assets/" + core::sha256_hex(stored) + ".excalidraw");
  const std::string image_asset = "assets/" + core::sha256_hex("GIFDATA") + ".gif";
  EXPECT_EQ(stored, R"({"elements":[1.5],"files":{"i1":{"dataURL":"qlt-asset:)" + image_asset +
                        R"(","mimeType":"image/GIF"},"i2":{"dataURL":"qlt-asset:assets/)" + hex('b') +
                        R"(.png"}},"type":"excalidraw"})");
  EXPECT_EQ(core::read_regular_file(resolve_asset_path(image_asset).value()).value(), "GIFDATA");
  EXPECT_THAT(drawing_asset_references(stored), ElementsAre(image_asset, "assets/" + hex('b') + ".png"));
  // The attachment file itself is not rewritten.
  EXPECT_EQ(core::read_regular_file(path).value(), drawing);

  // Another type, or a drawing without images to convert, stays as copied.
  const std::string other = R"({"type":"other","files":{"i":{"dataURL":"data:image/png;base64,)" + image + R"("}}})";
  EXPECT_EQ(capture_attachment(store.db(), store.attachment("o.excalidraw", other), true).value(),
            "assets/" + core::sha256_hex(other) + ".excalidraw");
  // A broken image fails the capture.
  const std::string broken = R"({"type":"excalidraw","files":{"i":{"dataURL":"data:image/png,xyz"}}})";
  EXPECT_EQ(capture_attachment(store.db(), store.attachment("b.excalidraw", broken), true).error().full_text(),
            "Embedded images must be base64 encoded");
}

TEST(AssetLibrary, VerifyIntegrity) {
  test_support::TestStore store;
  const std::string reference = store_asset_bytes("hello", "txt").value();
  const fs::path file = resolve_asset_path(reference).value();
  EXPECT_TRUE(verify_asset_integrity(reference, file).has_value());
  // The extension is not compared; the digits must be the lower-case digest.
  EXPECT_TRUE(verify_asset_integrity("assets/" + core::sha256_hex("hello") + ".bin", file).has_value());
  std::string upper = "assets/" + core::sha256_hex("hello") + ".txt";
  for (std::size_t i = 7; i < 71; ++i) upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[i])));
  struct Case {
    std::string reference;
    fs::path path;
    const char* message;
  };
  const fs::path link = store.root() / "link.txt";
  fs::create_symlink(file, link);
  const Case cases[] = {
      {upper, file, "Attachment integrity check failed"},
      {reference, store.attachment("other.txt", "other"), "Attachment integrity check failed"},
      {reference, link, "Attachment is not a regular file"},
      {"assets/abc.txt", file, "Invalid asset reference"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference + " " + c.path.string());
    auto verified = verify_asset_integrity(c.reference, c.path);
    ASSERT_FALSE(verified.has_value());
    EXPECT_EQ(verified.error().full_text(), c.message);
  }
}

ino_t inode(const fs::path& path) {
  struct stat st{};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0);
  return st.st_ino;
}

TEST(AssetLibrary, RestorePutsTheAssetInPlace) {
  test_support::TestStore store;
  const std::string reference = store_asset_bytes("hello", "txt").value();
  const fs::path destination = memo_files_root() / "a.txt";

  ASSERT_TRUE(restore_asset(store.db(), reference, destination).has_value());
  EXPECT_EQ(core::read_regular_file(destination).value(), "hello");
  EXPECT_EQ(lookup_cached_asset(store.db(), destination).value(), reference);

  // Known from the cache: the file stays the same file.
  const ino_t before = inode(destination);
  ASSERT_TRUE(restore_asset(store.db(), reference, destination).has_value());
  EXPECT_EQ(inode(destination), before);

  // Other bytes, or a symbolic link, are replaced; the link's target is not touched.
  store.attachment("a.txt", "changed");
  ASSERT_TRUE(restore_asset(store.db(), reference, destination).has_value());
  EXPECT_EQ(core::read_regular_file(destination).value(), "hello");
  const fs::path outside = store.root() / "outside.txt";
  std::ofstream(outside) << "outside";
  fs::remove(destination);
  fs::create_symlink(outside, destination);
  ASSERT_TRUE(restore_asset(store.db(), reference, destination).has_value());
  EXPECT_FALSE(fs::is_symlink(destination));
  EXPECT_EQ(core::read_regular_file(destination).value(), "hello");
  EXPECT_EQ(core::read_regular_file(outside).value(), "outside");

  // The library file itself as destination: nothing to copy, but it must be there.
  const fs::path library_file = resolve_asset_path(reference).value();
  EXPECT_TRUE(restore_asset(store.db(), reference, library_file).has_value());
  const std::string absent = "assets/" + hex('c') + ".txt";
  EXPECT_EQ(restore_asset(store.db(), absent, resolve_asset_path(absent).value()).error().full_text(),
            "Attachment has not arrived");
  EXPECT_EQ(restore_asset(store.db(), absent, destination).error().full_text(),
            "No such file or directory (os error 2)");

  // A library file that lost its bytes is refused; the destination and its folder are left as they were.
  ASSERT_TRUE(core::write_file_atomically(library_file, "tampered").has_value());
  EXPECT_EQ(restore_asset(store.db(), reference, memo_files_root() / "b.txt").error().full_text(),
            "Attachment integrity check failed");
  EXPECT_FALSE(fs::exists(memo_files_root() / "b.txt"));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(memo_files_root())) names.push_back(entry.path().filename());
  EXPECT_THAT(names, ElementsAre("a.txt"));
}

TEST(EmbeddedImages, RestoringACapturedDrawingExpandsItsImages) {
  test_support::TestStore store;
  const std::string image = core::base64_encode("GIFDATA");
  const std::string drawing =
      R"({"type":"excalidraw", "files":{"i1":{"mimeType":"image/GIF","dataURL":"data:image/GIF;base64,)" + image +
      R"("}},"elements":[]})";
  const fs::path original = store.attachment("plan.excalidraw", drawing);
  const std::string reference = capture_attachment(store.db(), original, true).value();
  const fs::path copy = memo_files_root() / "copy.excalidraw";
  ASSERT_TRUE(restore_asset(store.db(), reference, copy).has_value());
  // The same image in the same base64, written as compact JSON with sorted names.
  EXPECT_EQ(core::read_regular_file(copy).value(),
            R"({"elements":[],"files":{"i1":{"dataURL":"data:image/GIF;base64,)" + image +
                R"(","mimeType":"image/GIF"}},"type":"excalidraw"})");
  // Captured again, the restored drawing is the same asset.
  EXPECT_EQ(capture_attachment(store.db(), copy, true).value(), reference);
}

TEST(EmbeddedImages, ExpandDrawingImages) {
  test_support::TestStore store;
  // Nothing that points into the library: nothing to do.
  for (const char* text : {R"({"files":{}})", R"({"files":{"i":{"dataURL":"data:image/png;base64,AA=="}}})",
                           "not json", R"({"files":{"i":{"dataURL":"qlt-asse"}}})"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(expand_drawing_images(text).value(), std::nullopt);
  }
  const std::string png = store_asset_bytes("PNG", "png").value();
  EXPECT_EQ(expand_drawing_images(R"({"files":{"i":{"dataURL":"qlt-asset:)" + png + R"(","mimeType":"image/png"}}})")
                .value(),
            R"({"files":{"i":{"dataURL":"data:image/png;base64,)" + core::base64_encode("PNG") +
                R"(","mimeType":"image/png"}}})");
  struct Case {
    std::string text;
    const char* message;
  };
  const std::string missing = "assets/" + hex('d') + ".png";
  const Case cases[] = {
      {R"({"files":{"i":{"dataURL":"qlt-asset:)" + png + R"("}}})", "Missing drawing image type"},
      {R"({"files":{"i":{"dataURL":"qlt-asset:"}}})", "Invalid asset reference"},
      // The asset is looked at before the type.
      {R"({"files":{"i":{"dataURL":"qlt-asset:)" + missing + R"("}}})", "No such file or directory (os error 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto expanded = expand_drawing_images(c.text);
    ASSERT_FALSE(expanded.has_value());
    EXPECT_EQ(expanded.error().full_text(), c.message);
  }
}

}  // namespace
}  // namespace quillet::documents
