#include "documents/validation/media_resolution.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/api_error.h"
#include "documents/assets/assets.h"
#include "documents/projection/projection.h"
#include "documents/test_store.h"
#include "documents/validation/test_support.h"

namespace quillet::documents {
namespace {

using nlohmann::json;
using validation_testing::expect_api_error;

constexpr const char* kScene = R"({"type":"excalidraw","elements":[]})";

core::ApiError not_found(const char* message) {
  return core::ApiError::make(core::ErrorCode::NotFound, message, false);
}
core::ApiError invalid(const char* message) {
  return core::ApiError::make(core::ErrorCode::ValidationFailed, message, false);
}

class MediaResolution : public ::testing::Test {
 protected:
  void SetUp() override {
    store_.memo({.id = "m1", .content = "memo one"});
    store_.memo({.id = "m2", .content = "memo two"});
    attachment("f-pic", "m1", "pic.png", "image/png", "PNG");
    attachment("f-pdf", "m1", "doc.pdf", "application/pdf", "PDF");
    attachment("f-caps", "m1", "caps.png", "IMAGE/PNG", "PNG");
    attachment("f-gone", "m1", "gone.png", "image/png", std::nullopt);
    attachment("f-other", "m2", "other.png", "image/png", "PNG");
    attachment("f-scene-png", "m1", "scene.png", "image/png", kScene);
    attachment("f-ok", "m1", "ok.excalidraw", "application/json", kScene);
    attachment("f-half", "m1", "half.excalidraw", "application/json", R"({"type":"excalidraw"})");
    attachment("f-arr", "m1", "arr.excalidraw", "application/json", "[]");
    attachment("f-type", "m1", "type.excalidraw", "application/json", R"({"type":"other","elements":[]})");
    attachment("f-bad", "m1", "bad.excalidraw", "application/json", "not json");
  }

  // A memo_files row and, unless `bytes` is none, its file.
  void attachment(const std::string& id, const std::string& memo, const std::string& filename, const std::string& mime,
                  const std::optional<std::string>& bytes) {
    store_.exec("INSERT INTO memo_files (id, memo_id, filename, original_name, mime_type, created_at) VALUES ('" + id +
                "', '" + memo + "', '" + filename + "', '" + filename + "', '" + mime + "', '2024-05-02T08:00:00Z')");
    if (bytes) store_.attachment(filename, *bytes);
  }

  core::Result<void> resolve(std::string_view name, MediaKind kind, const std::optional<Document>& reviewed = {},
                             const std::set<std::string>& pending = {}) {
    return resolve_candidate_attachment(store_.db(), "m1", name, kind, reviewed, pending);
  }

  test_support::TestStore store_;
};

TEST_F(MediaResolution, LiveMemoAttachments) {
  struct Case {
    const char* name;
    MediaKind kind;
    std::optional<core::ApiError> expected;
  };
  const Case cases[] = {
      {"pic.png", MediaKind::Image, std::nullopt},
      {"other.png", MediaKind::Image, std::nullopt},  // another memo's, through the name itself
      {"doc.pdf", MediaKind::Image, invalid("Image must reference an image attachment")},
      {"caps.png", MediaKind::Image, invalid("Image must reference an image attachment")},
      {"nothing.png", MediaKind::Image, not_found("Attachment does not belong to this live memo")},
      {"gone.png", MediaKind::Image, not_found("Media attachment is unavailable")},
      {"ok.excalidraw", MediaKind::Drawing, std::nullopt},
      {"scene.png", MediaKind::Drawing, invalid("Drawing must use the shared Excalidraw scene contract")},
      {"half.excalidraw", MediaKind::Drawing, invalid("Invalid drawing scene")},
      {"arr.excalidraw", MediaKind::Drawing, invalid("Invalid drawing scene")},
      {"type.excalidraw", MediaKind::Drawing, invalid("Invalid drawing scene")},
      {"bad.excalidraw", MediaKind::Drawing, invalid("Invalid drawing JSON")},
      // A drawing's name need not be an image type, and an image's file need not hold an image.
      {"ok.excalidraw", MediaKind::Image, invalid("Image must reference an image attachment")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = resolve(c.name, c.kind);
    if (!c.expected) {
      EXPECT_TRUE(result.has_value()) << result.error().full_text();
    } else {
      ASSERT_FALSE(result.has_value());
      expect_api_error(result, *c.expected);
    }
  }
}

TEST_F(MediaResolution, PendingAttachmentsSkipTheKindChecks) {
  attachment("f-gone-drawing", "m1", "gone.excalidraw", "text/plain", std::nullopt);
  EXPECT_TRUE(resolve("gone.png", MediaKind::Image, {}, {"gone.png"}).has_value());
  EXPECT_TRUE(resolve("gone.excalidraw", MediaKind::Drawing, {}, {"gone.excalidraw"}).has_value());
  // Pending names do not make an unknown name known, nor excuse an available file's type.
  expect_api_error(resolve("nothing.png", MediaKind::Image, {}, {"nothing.png"}),
                   not_found("Attachment does not belong to this live memo"));
  expect_api_error(resolve("doc.pdf", MediaKind::Image, {}, {"doc.pdf"}),
                   invalid("Image must reference an image attachment"));
}

TEST_F(MediaResolution, ErrorsOfTheProjectionPassUnchanged) {
  auto result = resolve_candidate_attachment(store_.db(), "no-such-memo", "pic.png", MediaKind::Image, {}, {});
  ASSERT_FALSE(result.has_value());
  expect_api_error(result, not_found("Live memo not found"));
}

TEST_F(MediaResolution, ReviewedVersion) {
  const std::string scene_asset = store_asset_bytes(kScene, "excalidraw").value();
  const std::string bad_scene_asset = store_asset_bytes("[1]", "excalidraw").value();
  const std::string png_asset = store_asset_bytes("PNG", "png").value();
  const std::string missing_asset = "assets/" + std::string(64, 'a') + ".png";
  auto entry = [](const char* id, const char* filename, const char* mime, json asset) {
    json e = {{"id", id},
              {"filename", filename},
              {"original_name", filename},
              {"mime_type", mime},
              {"created_at", "2024-05-02T08:00:00Z"}};
    if (!asset.is_null()) e["asset"] = std::move(asset);
    return e;
  };
  Document reviewed = make_document("note", "m1", json::object(), "reviewed body").value();
  reviewed.metadata["files"] = json::array({
      7,
      {{"filename", 5}},
      entry("r-img", "rev.png", "image/png", png_asset),
      entry("r-pdf", "rev.pdf", "application/pdf", png_asset),
      entry("r-missing", "missing.png", "image/png", missing_asset),
      entry("r-scene", "rev.excalidraw", "application/json", scene_asset),
      entry("r-bad", "bad-rev.excalidraw", "application/json", bad_scene_asset),
      entry("r-noasset", "noasset.excalidraw", "application/json", nullptr),
      entry("r-num", "num.excalidraw", "application/json", 42),
      entry("r-dup", "rev.png", "application/pdf", png_asset),
  });

  struct Case {
    const char* name;
    MediaKind kind;
    std::optional<core::ApiError> expected;
  };
  const Case cases[] = {
      {"rev.png", MediaKind::Image, std::nullopt},  // the first entry of that name counts
      {"rev.pdf", MediaKind::Image, invalid("Image must reference an image attachment")},
      {"pic.png", MediaKind::Image, not_found("Media is not owned by the selected reviewed version")},
      {"missing.png", MediaKind::Image, not_found("Media attachment is unavailable")},
      {"rev.excalidraw", MediaKind::Drawing, std::nullopt},
      {"bad-rev.excalidraw", MediaKind::Drawing, invalid("Invalid drawing scene")},
      // Without an asset (or with one that is not a string) the entry has no file, so it is unavailable before
      // its scene is looked for.
      {"noasset.excalidraw", MediaKind::Drawing, not_found("Media attachment is unavailable")},
      {"num.excalidraw", MediaKind::Drawing, not_found("Media attachment is unavailable")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = resolve(c.name, c.kind, reviewed);
    if (!c.expected) {
      EXPECT_TRUE(result.has_value()) << result.error().full_text();
    } else {
      ASSERT_FALSE(result.has_value());
      expect_api_error(result, *c.expected);
    }
  }
  EXPECT_TRUE(resolve("noasset.excalidraw", MediaKind::Drawing, reviewed, {"noasset.excalidraw"}).has_value());

  // Without a files array nothing is owned by the reviewed version.
  for (json metadata : {json::object(), json{{"files", json::object()}}}) {
    reviewed.metadata = metadata;
    expect_api_error(resolve("rev.png", MediaKind::Image, reviewed),
                     not_found("Media is not owned by the selected reviewed version"));
  }
}

TEST_F(MediaResolution, ReviewedEntryErrorsPassUnchanged) {
  Document reviewed = make_document("note", "m1", json::object(), "").value();
  reviewed.metadata["files"] = json::array({{{"filename", "x.png"}}});
  auto result = resolve("x.png", MediaKind::Image, reviewed);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().full_text(), "Invalid attachment identity");
}

}  // namespace
}  // namespace quillet::documents
