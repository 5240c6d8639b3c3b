#include "documents/review/conflict_review.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/crypto.h"
#include "core/test_support/env_guard.h"
#include "core/test_support/temp_dir.h"
#include "documents/assets/assets.h"

namespace quillet::documents {
namespace {

using nlohmann::json;

void expect_invalid(const std::expected<TextChunk, core::ApiError>& got, const std::string& message) {
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().code, core::ErrorCode::InvalidArgument);
  EXPECT_EQ(got.error().message, message);
  EXPECT_FALSE(got.error().retryable);
  EXPECT_TRUE(got.error().details.is_null());
}

TEST(ConflictTextChunk, CutsAtCharacterBoundaries) {
  const std::string ascii = "0123456789";
  const std::string mixed = "a\u20ACb";  // "a", a three-byte character, "b"
  struct Case {
    const char* name;
    std::string text;
    std::uint64_t offset;
    std::optional<std::uint64_t> length;
    std::string chunk;
    std::optional<std::uint64_t> next;
  };
  const Case cases[] = {
      {"whole text without a length", ascii, 0, std::nullopt, ascii, std::nullopt},
      {"first four bytes", ascii, 0, 4, "0123", 4},
      {"the largest length", ascii, 3, kConflictTextChunkBytes, "3456789", std::nullopt},
      {"offset at the end", ascii, 10, std::nullopt, "", std::nullopt},
      {"empty text", "", 0, std::nullopt, "", std::nullopt},
      {"end moved back to the character's start", mixed, 0, 3, "a", 1},
      {"a whole character", mixed, 1, 3, "\u20AC", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = read_text_chunk(c.text, c.offset, c.length);
    ASSERT_TRUE(got.has_value()) << got.error().message;
    EXPECT_EQ(got->text, c.chunk);
    EXPECT_EQ(got->next_offset, c.next);
  }
}

TEST(ConflictTextChunk, Refusals) {
  const std::string mixed = "a\u20ACb";
  struct Case {
    const char* name;
    std::uint64_t offset;
    std::optional<std::uint64_t> length;
    const char* message;
  };
  const Case cases[] = {
      {"length 0", 0, 0, "Use the shared text chunk size and next_offset"},
      {"length above the chunk size", 0, kConflictTextChunkBytes + 1, "Use the shared text chunk size and next_offset"},
      {"offset inside a character", 2, std::nullopt, "Offset must be a UTF-8 byte boundary"},
      {"offset past the end", 6, std::nullopt, "Offset must be a UTF-8 byte boundary"},
      {"length smaller than the character", 1, 1, "The chunk cannot contain the next UTF-8 character"},
      {"huge offset", UINT64_MAX, 1, "Offset must be a UTF-8 byte boundary"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_invalid(read_text_chunk(mixed, c.offset, c.length), c.message);
  }
}

TEST(ConflictAttachmentSources, ListsFilesDrawingImagesAndAudio) {
  const json metadata = {
      {"files", json::array({
                    {{"original_name", "Plan"}, {"filename", "plan.excalidraw"}, {"mime_type", "text/plain"},
                     {"asset", "assets/aa.excalidraw"}, {"dependencies", {"assets/img.png", 5, "assets/img.png"}}},
                    {{"filename", "b.bin"}, {"dependencies", {"assets/img.png", "assets/IMG.PNG", "assets/noext"}}},
                    json::object(),
                    42,
                })},
      {"audio", "assets/rec.m4a"},
  };
  const std::vector<ConflictAttachmentSource> expected = {
      {"Plan", "assets/aa.excalidraw", "text/plain"},
      {"Plan \u2014 drawing image", "assets/img.png", "image/png"},
      {"b.bin", std::nullopt, "application/octet-stream"},
      {"b.bin \u2014 drawing image", "assets/IMG.PNG", "image/png"},
      {"b.bin \u2014 drawing image", "assets/noext", "application/octet-stream"},
      {"Attachment", std::nullopt, "application/octet-stream"},
      {"Attachment", std::nullopt, "application/octet-stream"},
      {"Audio recording", "assets/rec.m4a", "application/octet-stream"},
  };
  EXPECT_EQ(conflict_attachment_sources(metadata), expected);
  EXPECT_TRUE(conflict_attachment_sources(json::array()).empty());
  EXPECT_TRUE(conflict_attachment_sources(json{{"files", "x"}, {"audio", 1}}).empty());
}

TEST(ConflictAttachmentSources, ImageTypesByExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"png", "image/png"},   {"JPG", "image/jpeg"},   {"jpeg", "image/jpeg"}, {"Gif", "image/gif"},
      {"bmp", "image/bmp"},   {"svg", "image/svg+xml"}, {"webp", "image/webp"},
      {"", "application/octet-stream"}, {"tiff", "application/octet-stream"},
  };
  for (const auto& [extension, mime] : cases) {
    SCOPED_TRACE(extension);
    EXPECT_EQ(image_mime_type_for_extension(extension), mime);
  }
}

TEST(ConflictAttachmentId, HashesVariantPositionAssetAndName) {
  EXPECT_EQ(conflict_attachment_id("v0", 0, std::nullopt, "Attachment"),
            "6fad421e951fa43790b4278422badd239126a32c3a2f138d5a43c5270bd4e40a");
  const std::string id = conflict_attachment_id("v0", 1, std::string("assets/x.png"), "x");
  EXPECT_EQ(id, conflict_attachment_id("v0", 1, std::string("assets/x.png"), "x"));
  EXPECT_NE(id, conflict_attachment_id("v1", 1, std::string("assets/x.png"), "x"));
  EXPECT_NE(id, conflict_attachment_id("v0", 0, std::string("assets/x.png"), "x"));
  EXPECT_NE(id, conflict_attachment_id("v0", 1, std::nullopt, "x"));
}

class ConflictAttachmentFiles : public ::testing::Test {
 protected:
  quillet::test_support::TempDir dir_{"review"};
  quillet::test_support::EnvGuard env_{"QUILLET_DATA_DIR", dir_.path().string()};
};

TEST_F(ConflictAttachmentFiles, RecordsSayWhetherTheAssetIsIntact) {
  auto stored = store_asset_bytes("picture bytes", "png");
  ASSERT_TRUE(stored.has_value()) << stored.error().full_text();
  const std::string digest = core::sha256_hex("picture bytes");
  // A reference whose digest names other bytes than the file under its name holds.
  const std::string damaged = "assets/" + core::sha256_hex("other") + ".png";
  std::ofstream(dir_.path() / "document-store" / "library" / damaged, std::ios::binary) << "tampered";

  const std::vector<ConflictAttachmentSource> sources = {
      {"photo", *stored, "image/png"},
      {"missing", "assets/" + core::sha256_hex("nothing") + ".png", "image/png"},
      {"damaged", damaged, "image/png"},
      {"outside", "assets/../../../etc/passwd", "text/plain"},
      {"no asset", std::nullopt, "application/octet-stream"},
  };
  const auto page = collect_conflict_attachment_page(sources, "v1", 0, 50);
  ASSERT_EQ(page.size(), sources.size());
  EXPECT_TRUE(page[0].available);
  EXPECT_EQ(page[0].byte_count, 13u);
  EXPECT_EQ(page[0].sha256, digest);
  EXPECT_EQ(page[0].attachment_id, conflict_attachment_id("v1", 0, sources[0].asset, "photo"));
  for (std::size_t i = 1; i < page.size(); ++i) {
    SCOPED_TRACE(sources[i].name);
    EXPECT_FALSE(page[i].available);
    EXPECT_EQ(page[i].byte_count, std::nullopt);
    EXPECT_EQ(page[i].sha256, std::nullopt);
  }

  const json written = serialize_conflict_attachment(page[1]);
  EXPECT_EQ(written.dump(), "{\"attachment_id\":\"" + page[1].attachment_id +
                                "\",\"available\":false,\"byte_count\":null,\"mime_type\":\"image/png\","
                                "\"name\":\"missing\",\"sha256\":null}");
}

TEST(ConflictAttachmentPage, PagesAndFinds) {
  std::vector<ConflictAttachmentSource> sources;
  for (int i = 0; i < 5; ++i) sources.push_back({"n" + std::to_string(i), std::nullopt, "x"});
  EXPECT_EQ(collect_conflict_attachment_page(sources, "v", 2, 2).size(), 2u);
  EXPECT_EQ(collect_conflict_attachment_page(sources, "v", 4, 10).size(), 1u);
  EXPECT_TRUE(collect_conflict_attachment_page(sources, "v", 5, 10).empty());
  EXPECT_TRUE(collect_conflict_attachment_page(sources, "v", UINT64_MAX, UINT64_MAX).empty());
  EXPECT_EQ(collect_conflict_attachment_page(sources, "v", 3, 1)[0].attachment_id,
            conflict_attachment_id("v", 3, std::nullopt, "n3"));

  auto found = find_conflict_attachment(sources, "v", conflict_attachment_id("v", 3, std::nullopt, "n3"));
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->first, 3u);
  EXPECT_EQ(found->second, &sources[3]);
  EXPECT_FALSE(find_conflict_attachment(sources, "w", conflict_attachment_id("v", 3, std::nullopt, "n3")));
}

TEST(ConflictAttachmentError, ListsAtMostEightCandidates) {
  std::vector<ConflictAttachmentSource> sources;
  for (int i = 0; i < 9; ++i) sources.push_back({std::string(60, 'a' + i), std::nullopt, "x"});
  const core::ApiError e = unknown_conflict_attachment_error("c1", "r1", "v1", sources);
  EXPECT_EQ(e.code, core::ErrorCode::InvalidArgument);
  EXPECT_EQ(e.message, "Attachment does not belong to the reviewed variant");
  EXPECT_FALSE(e.retryable);
  EXPECT_EQ(e.details["reason"], "attachment_variant_mismatch");
  ASSERT_EQ(e.details["attachments"].size(), 8u);
  EXPECT_EQ(e.details["attachments"][7]["name_preview"], std::string(48, 'h'));
  EXPECT_EQ(e.details["attachments"][0]["attachment_id"], conflict_attachment_id("v1", 0, std::nullopt, sources[0].name));
  EXPECT_EQ(e.details["has_more"], true);
  EXPECT_EQ(e.details["list_request"],
            (json{{"conflict_id", "c1"}, {"expected_revision", "r1"}, {"variant_id", "v1"}, {"limit", 8}}));
  EXPECT_EQ(e.details["repair_operations"], (json{"conflicts.attachments", "conflicts.read_attachment"}));

  sources.resize(8);
  EXPECT_EQ(unknown_conflict_attachment_error("c1", "r1", "v1", sources).details["has_more"], false);
}

TEST(ConflictContinuation, IssuesAndChecksCursors) {
  const json query = {"conflicts.attachments", "c1", "v1"};
  auto first = check_conflict_continuation("client-1", query, "r1", std::nullopt, 10);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->after, 0u);
  EXPECT_EQ(first->query_digest, "7501abf41803ba7167a919a56b945da587fd4af2f10f8571d801f19c1f90a4c5");

  auto cursor = encode_conflict_continuation(first->query_digest, "r1", 4, 10);
  ASSERT_TRUE(cursor.has_value());
  EXPECT_EQ(core::base64url_decode(*cursor).value(),
            "{\"query\":\"" + first->query_digest + "\",\"revision\":\"r1\",\"after\":4}");
  auto next = check_conflict_continuation("client-1", query, "r1", cursor, 10);
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(next->after, 4u);

  EXPECT_FALSE(encode_conflict_continuation(first->query_digest, "r1", 10, 10));
  EXPECT_FALSE(encode_conflict_continuation(first->query_digest, "r1", 11, 10));

  // Other key order, the array form and white space around the value are accepted.
  const std::string digest = first->query_digest;
  const std::string reordered =
      core::base64url_encode(" {\"after\":10,\"revision\":\"r1\",\"query\":\"" + digest + "\"}\n");
  auto at_end = check_conflict_continuation("client-1", query, "r1", reordered, 10);
  ASSERT_TRUE(at_end.has_value());
  EXPECT_EQ(at_end->after, 10u);
  const std::string positional = core::base64url_encode("[\"" + digest + "\",\"r1\",2]");
  EXPECT_EQ(check_conflict_continuation("client-1", query, "r1", positional, 10)->after, 2u);
}

TEST(ConflictContinuation, Refusals) {
  const json query = {"conflicts.attachments", "c1", "v1"};
  const std::string digest = check_conflict_continuation("client-1", query, "r1", std::nullopt, 0)->query_digest;
  const auto payload = [&](const std::string& text) { return core::base64url_encode(text); };
  const std::string good = payload("{\"query\":\"" + digest + "\",\"revision\":\"r1\",\"after\":3}");
  struct Case {
    const char* name;
    std::string client;
    json query;
    std::string cursor;
    std::uint64_t total;
    const char* message;
  };
  const char* invalid = "Invalid conflict continuation";
  const char* foreign = "Continuation belongs to another query or client";
  const char* stale = "The reviewed versions changed; reread and preview the decision again";
  const Case cases[] = {
      {"empty cursor", "client-1", query, "", 10, invalid},
      {"padding", "client-1", query, good + "==", 10, invalid},
      {"standard alphabet", "client-1", query, "e30+", 10, invalid},
      {"not JSON", "client-1", query, payload("query"), 10, invalid},
      {"extra key", "client-1", query,
       payload("{\"query\":\"" + digest + "\",\"revision\":\"r1\",\"after\":3,\"x\":1}"), 10, invalid},
      {"repeated key", "client-1", query,
       payload("{\"query\":\"" + digest + "\",\"revision\":\"r1\",\"after\":3,\"after\":3}"), 10, invalid},
      {"negative after", "client-1", query, payload("{\"query\":\"" + digest + "\",\"revision\":\"r1\",\"after\":-1}"),
       10, invalid},
      {"trailing text", "client-1", query, payload("{\"query\":\"" + digest + "\",\"revision\":\"r1\",\"after\":3}x"),
       10, invalid},
      {"another client", "client-2", query, good, 10, foreign},
      {"another variant", "client-1", json{"conflicts.attachments", "c1", "v2"}, good, 10, foreign},
      {"another revision", "client-1", query, payload("{\"query\":\"" + digest + "\",\"revision\":\"r0\",\"after\":3}"),
       10, stale},
      {"past the total", "client-1", query, good, 2, invalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = check_conflict_continuation(c.client, c.query, "r1", c.cursor, c.total);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().message, c.message);
    EXPECT_FALSE(got.error().retryable);
  }
}

}  // namespace
}  // namespace quillet::documents
