#include "documents/assets.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/crypto.h"
#include "core/files.h"
#include "core/json/parse.h"
#include "documents/embedded.h"
#include "documents/paths.h"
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
  testing::TestStore store;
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
  testing::TestStore store;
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
  testing::TestStore store;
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
  testing::TestStore store;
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
  testing::TestStore store;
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
  testing::TestStore store;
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

}  // namespace
}  // namespace quillet::documents
