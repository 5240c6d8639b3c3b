#include "documents/projection/embedded.h"

#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/crypto.h"
#include "core/files.h"
#include "core/sqlite.h"
#include "documents/assets/assets.h"
#include "documents/test_store.h"

namespace quillet::documents {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::string> media_texts(const std::vector<InlineMedia>& found) {
  std::vector<std::string> out;
  for (const InlineMedia& m : found) out.push_back(m.text);
  return out;
}

TEST(InlineDrawingBlocks, WhichBlocksCount) {
  struct Case {
    std::string markdown;
    std::vector<std::string> found;
  };
  const Case cases[] = {
      {"```EXCALIDRAW\n{}\n```\n", {"{}"}},
      {"```Excalidraw\n{}\n```\n", {"{}"}},
      {"```excalidraw json more\n{}\n```\n", {"{}"}},
      {"```excalidraw-x\n{}\n```\n", {}},
      {"```json excalidraw\n{}\n```\n", {}},
      {"```\n{}\n```\n", {}},
      {"```excalidraw\n   \n\t\n```\n", {}},
      {"    excalidraw\n    {}\n", {}},
      {"~~~excalidraw\n{\"a\":1}\n~~~\n", {R"({"a":1})"}},
      {"{\"type\":\"excalidraw\"}\n", {}},
      // One piece per contiguous run of content: block quote markers and the CR of CRLF split it.
      {"```excalidraw\n{\n}\n```\n", {"{\n}"}},
      {"> ```excalidraw\n> {\n> }\n> ```\n", {"{", "}"}},
      {"```excalidraw\r\n{\r\n}\r\n```\r\n", {"{", "}"}},
      {"  ```excalidraw\n  {\n  }\n  ```\n", {"{", "}"}},
      {"- ```excalidraw\n  {\n  }\n  ```\n", {"{", "}"}},
      {"```excalidraw\n{}\n", {"{}"}},  // an unclosed fence runs to the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markdown);
    EXPECT_EQ(media_texts(inline_drawing_blocks(c.markdown)), c.found);
  }
}

TEST(InlineDrawingBlocks, RangesAreBytesOfTheTrimmedContent) {
  const std::string markdown = "é ü\n\n```excalidraw\n\n  {\"a\": 1}  \n\n```\n";
  const std::vector<InlineMedia> found = inline_drawing_blocks(markdown);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].text, R"({"a": 1})");
  EXPECT_EQ(markdown.substr(found[0].start, found[0].end - found[0].start), found[0].text);
  std::string replaced = markdown;
  replaced.replace(found[0].start, found[0].end - found[0].start, "x.excalidraw");
  EXPECT_EQ(replaced, "é ü\n\n```excalidraw\n\n  x.excalidraw  \n\n```\n");
}

TEST(EmbeddedImageLinks, OnlyImageDestinationsWithDataImageAddresses) {
  const std::string markdown =
      "![a](data:image/png;base64,AAAA) [b](data:image/png;base64,BBBB) ![c](https://x/y.png) "
      "![d](data:image/x) ![e](data:image/) <img src=\"data:image/gif;base64,CCCC\"> `![f](data:image/png;base64,D)`";
  const std::vector<InlineMedia> found = embedded_image_links(markdown);
  EXPECT_THAT(media_texts(found), ElementsAre("data:image/png;base64,AAAA", "data:image/x", "data:image/",
                                              "data:image/gif;base64,CCCC"));
  for (const InlineMedia& m : found) EXPECT_EQ(markdown.substr(m.start, m.end - m.start), m.text);
  EXPECT_THAT(embedded_image_links("plain text"), IsEmpty());
}

// The row a memo's embedded file got, as "filename|original_name|mime_type|created_at".
std::string embedded_row(core::Connection& db, const std::string& id) {
  auto st = db.prepare("SELECT filename||'|'||original_name||'|'||mime_type||'|'||created_at FROM memo_files "
                       "WHERE id=?1");
  EXPECT_TRUE(st.has_value());
  EXPECT_TRUE(st->bind_all(id).has_value());
  auto row = st->query_one([](const core::Statement& r) { return r.column_text(0); });
  return row.has_value() && row->has_value() ? **row : "";
}

std::int64_t count_embedded_rows(core::Connection& db) {
  auto st = db.prepare("SELECT COUNT(*) FROM memo_files");
  return st->query_one([](const core::Statement& r) { return r.column_int64(0); }).value().value();
}

TEST(StoreEmbeddedImageFile, SameBytesSameMemoOneFile) {
  test_support::TestStore store;
  store.memo({.id = "m1", .content = ""});
  const std::string id = core::sha256_hex("m1:" + core::sha256_hex("PNG"));
  auto first = store_embedded_image_file(store.db(), "m1", "PNG", "png", "image/png");
  ASSERT_TRUE(first.has_value()) << first.error().full_text();
  EXPECT_EQ(*first, "embedded-" + id + ".png");
  EXPECT_EQ(core::read_regular_file(memo_files_root() / *first).value(), "PNG");
  EXPECT_EQ(embedded_row(store.db(), id), *first + "|embedded.png|image/png|2024-05-01T10:00:00Z");
  EXPECT_EQ(store_embedded_image_file(store.db(), "m1", "PNG", "png", "image/png").value(), *first);
  EXPECT_EQ(count_embedded_rows(store.db()), 1);

  // Another memo gets its own attachment; a memo without a row gets the epoch as its time.
  store.memo({.id = "m2", .content = ""});
  EXPECT_NE(store_embedded_image_file(store.db(), "m2", "PNG", "png", "image/png").value(), *first);
  store.exec("PRAGMA foreign_keys = OFF");
  EXPECT_TRUE(store_embedded_image_file(store.db(), "gone", "PNG", "png", "image/png").has_value());
  EXPECT_THAT(embedded_row(store.db(), core::sha256_hex("gone:" + core::sha256_hex("PNG"))),
              ::testing::EndsWith("|1970-01-01T00:00:00Z"));
}

TEST(ExtractEmbeddedMedia, ImagesAndDrawingsBecomeAttachments) {
  test_support::TestStore store;
  store.memo({.id = "m1", .content = ""});
  const std::string png = core::base64_encode("PNG");
  const std::string scene = R"({"type":"excalidraw","elements":[]})";
  const std::string text = "![chart](data:image/png;base64," + png + ") and ![again](data:image/png;base64," + png +
                           ")\n\n```Excalidraw\n" + scene + "\n```\n";
  auto extracted = extract_embedded_media(store.db(), "m1", text);
  ASSERT_TRUE(extracted.has_value()) << extracted.error().full_text();
  const std::string image = "embedded-" + core::sha256_hex("m1:" + core::sha256_hex("PNG")) + ".png";
  const std::string drawing = "embedded-" + core::sha256_hex("m1:" + core::sha256_hex(scene)) + ".excalidraw";
  EXPECT_EQ(*extracted, "![chart](" + image + ") and ![again](" + image + ")\n\n```Excalidraw\n" + drawing + "\n```\n");
  EXPECT_EQ(count_embedded_rows(store.db()), 2);
  EXPECT_EQ(core::read_regular_file(memo_files_root() / drawing).value(), scene);
  EXPECT_THAT(embedded_row(store.db(), core::sha256_hex("m1:" + core::sha256_hex(scene))),
              ::testing::HasSubstr("|embedded.excalidraw|application/vnd.excalidraw+json|"));

  // Its own output changes nothing, and a text without media is returned as it is.
  EXPECT_EQ(extract_embedded_media(store.db(), "m1", *extracted).value(), *extracted);
  EXPECT_EQ(extract_embedded_media(store.db(), "m1", "plain").value(), "plain");
  EXPECT_EQ(count_embedded_rows(store.db()), 2);
}

TEST(ExtractEmbeddedMedia, Refusals) {
  test_support::TestStore store;
  store.memo({.id = "m1", .content = ""});
  struct Case {
    std::string text;
    std::string error;  // empty: the JSON reader's message, whatever it says
  };
  const Case cases[] = {
      {"```excalidraw\n{\"type\":\"other\",\"elements\":[]}\n```", "Invalid inline drawing"},
      {"```excalidraw\n{\"type\":\"excalidraw\",\"elements\":{}}\n```", "Invalid inline drawing"},
      {"```excalidraw\n{\"type\":\n```", ""},
      {"![x](data:image/tiff;base64,AAAA)", "Unsupported embedded image: image/tiff"},
      {"![x](data:image/png,AAAA)", "Embedded images must be base64 encoded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto result = extract_embedded_media(store.db(), "m1", c.text);
    ASSERT_FALSE(result.has_value());
    if (!c.error.empty()) {
      EXPECT_EQ(result.error().full_text(), c.error);
    }
  }
  EXPECT_EQ(count_embedded_rows(store.db()), 0);
}

TEST(ExpandDrawingImages, LibraryImagesBecomeDataUris) {
  test_support::TestStore store;
  const std::string reference = store_asset_bytes("IMG", "png").value();
  const std::string drawing = R"({"type":"x", "files":{"b":{"dataURL":"data:image/gif;base64,R0lG"},)"
                              R"("a":{"mimeType":"image/png","dataURL":"qlt-asset:)" + reference + R"("}}})";
  auto expanded = expand_drawing_images(drawing);
  ASSERT_TRUE(expanded.has_value()) << expanded.error().full_text();
  EXPECT_EQ(expanded->value_or(""),
            R"({"files":{"a":{"dataURL":"data:image/png;base64,)" + core::base64_encode("IMG") +
                R"(","mimeType":"image/png"},"b":{"dataURL":"data:image/gif;base64,R0lG"}},"type":"x"})");

  EXPECT_EQ(expand_drawing_images(R"({"files":{}})").value(), std::nullopt);
  EXPECT_EQ(expand_drawing_images(R"({"files":{"a":{"dataURL":"data:image/gif;base64,R0lG"}}})").value(),
            std::nullopt);

  struct Case {
    std::string drawing;
    std::string error;
  };
  const std::string missing_asset = "assets/" + std::string(64, 'e') + ".png";
  const Case cases[] = {
      {R"({"files":{"a":{"dataURL":"qlt-asset:","mimeType":"image/png"}}})", "Invalid asset reference"},
      {R"({"files":{"a":{"dataURL":"qlt-asset:)" + reference + R"("}}})", "Missing drawing image type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drawing);
    auto result = expand_drawing_images(c.drawing);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().full_text(), c.error);
  }
  // Without its asset the asset's error comes first, even when the type is missing too.
  EXPECT_FALSE(expand_drawing_images(R"({"files":{"a":{"dataURL":"qlt-asset:)" + missing_asset + R"("}}})")
                   .has_value());
  EXPECT_NE(expand_drawing_images(R"({"files":{"a":{"dataURL":"qlt-asset:)" + missing_asset + R"("}}})")
                .error()
                .full_text(),
            "Missing drawing image type");
  // An asset altered after capture is refused.
  std::ofstream(resolve_asset_path(reference).value(), std::ios::binary) << "changed";
  EXPECT_EQ(expand_drawing_images(R"({"files":{"a":{"mimeType":"image/png","dataURL":"qlt-asset:)" + reference +
                                  R"("}}})")
                .error()
                .full_text(),
            "Attachment integrity check failed");
}

}  // namespace
}  // namespace quillet::documents
