#include "application_api/conflicts/conflict_reads.h"

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/crypto.h"
#include "core/json/write.h"
#include "core/text.h"
#include "core/test_support/env_guard.h"
#include "core/test_support/temp_dir.h"
#include "documents/assets/assets.h"

namespace quillet::application_api {
namespace {

using namespace application_api_types;
using nlohmann::json;

class ConflictReads : public ::testing::Test {
 protected:
  void SetUp() override {
    big_ = std::string(300000, 'z');
    big_asset_ = documents::store_asset_bytes(big_, "bin").value();
    documents::Document local;
    local.kind = "note";
    local.id = "m1";
    local.body = "a\u20ACb";
    json files = json::array();
    files.push_back({{"filename", "big.bin"}, {"asset", big_asset_}});
    files.push_back({{"filename", "gone.png"}, {"asset", core::concat({"assets/", core::sha256_hex("none"), ".png"})}});
    for (int i = 0; i < 60; ++i) files.push_back({{"filename", core::concat({"f", std::to_string(i)})}});
    local.metadata = {{"files", files}};
    documents::Document other = local;
    other.metadata = json::object();
    conflict_ = documents::make_loaded_conflict("c1", {{"v0", "Mine", local}, {"v1", "Theirs", other}}, std::nullopt)
                    .value();
    revision_ = conflict_.snapshot.revision;
  }

  std::string error_message(const core::Result<ConflictAttachmentPage>& got) {
    EXPECT_FALSE(got.has_value());
    return got ? "" : got.error().message();
  }

  quillet::test_support::TempDir dir_{"conflict-reads"};
  quillet::test_support::EnvGuard env_{"QUILLET_DATA_DIR", dir_.path().string()};
  std::string big_;
  std::string big_asset_;
  documents::LoadedConflict conflict_;
  std::string revision_;
};

TEST_F(ConflictReads, TextChunksCarryTheDigestOfTheWholePart) {
  ConflictReadRequest request{"c1", revision_, "v0", ConflictContentPart::Markdown, 0, 2};
  auto first = read_conflict_text(conflict_, request);
  ASSERT_TRUE(first.has_value()) << first.error().full_text();
  EXPECT_EQ(first->text, "a");
  EXPECT_EQ(first->next_offset, core::json::Size{1});
  EXPECT_EQ(first->total_bytes.value, 5u);
  EXPECT_EQ(first->content_digest, core::sha256_hex("a\u20ACb"));
  request.offset = 1;
  request.length.reset();
  auto rest = read_conflict_text(conflict_, request);
  ASSERT_TRUE(rest.has_value());
  EXPECT_EQ(first->text + rest->text, "a\u20ACb");
  EXPECT_EQ(rest->content_digest, first->content_digest);
  EXPECT_EQ(serialize_conflict_text(*rest)["next_offset"], nullptr);
  EXPECT_EQ(serialize_conflict_text(*rest)["part"], "markdown");

  request.part = ConflictContentPart::Metadata;
  request.offset = 0;
  auto metadata = read_conflict_text(conflict_, request);
  ASSERT_TRUE(metadata.has_value());
  EXPECT_EQ(metadata->text, core::json::write_compact(conflict_.first_content.metadata));

  request.expected_revision = "old";
  auto stale = read_conflict_text(conflict_, request);
  ASSERT_FALSE(stale.has_value());
  EXPECT_EQ(core::find_api_error(stale.error())->code, core::ErrorCode::StaleConflict);
  request.expected_revision = revision_;
  request.variant_id = "v9";
  auto unknown = read_conflict_text(conflict_, request);
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(core::find_api_error(unknown.error())->message,
            "The selected variant_id is not present in this conflict snapshot");
}

TEST_F(ConflictReads, AttachmentPagesFollowTheirCursor) {
  auto request = decode_conflict_attachment_list_request(
      {{"conflict_id", "c1"}, {"expected_revision", revision_}, {"variant_id", "v0"}, {"cursor", nullptr}});
  ASSERT_TRUE(request.has_value()) << request.error().message;
  EXPECT_EQ(request->limit.value, 50u);
  auto first = list_conflict_attachments("client", conflict_, *request);
  ASSERT_TRUE(first.has_value()) << first.error().full_text();
  ASSERT_EQ(first->items.size(), 50u);
  EXPECT_TRUE(first->items[0].available);
  EXPECT_FALSE(first->items[1].available);
  ASSERT_TRUE(first->next_cursor.has_value());

  request->cursor = first->next_cursor;
  auto second = list_conflict_attachments("client", conflict_, *request);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->items.size(), 12u);
  EXPECT_EQ(second->next_cursor, std::nullopt);
  EXPECT_EQ(serialize_conflict_attachment_page(*second)["next_cursor"], nullptr);
  EXPECT_EQ(error_message(list_conflict_attachments("other client", conflict_, *request)),
            "InvalidArgument: Continuation belongs to another query or client");
  ConflictAttachmentListRequest other_variant = *request;
  other_variant.variant_id = "v1";
  EXPECT_EQ(error_message(list_conflict_attachments("client", conflict_, other_variant)),
            "InvalidArgument: Continuation belongs to another query or client");

  for (std::uint64_t limit : {0u, 201u}) {
    ConflictAttachmentListRequest bad = *request;
    bad.limit = limit;
    EXPECT_EQ(error_message(list_conflict_attachments("client", conflict_, bad)),
              "InvalidArgument: Use the shared page size and continuation cursor");
  }
  ConflictAttachmentListRequest exact = *request;
  exact.cursor.reset();
  exact.limit = 62;
  auto whole = list_conflict_attachments("client", conflict_, exact);
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(whole->items.size(), 62u);
  EXPECT_EQ(whole->next_cursor, std::nullopt);
}

TEST_F(ConflictReads, RequestDecodingRefusals) {
  struct Case {
    const char* name;
    json arguments;
    const char* path;
  };
  const Case cases[] = {
      {"extra key", {{"conflict_id", "c"}, {"expected_revision", "r"}, {"variant_id", "v"}, {"x", 1}}, "x"},
      {"missing conflict_id", {{"expected_revision", "r"}, {"variant_id", "v"}}, "."},
      {"too many positional values", json::array({"c", "r", "v", 1, nullptr, 2}), "."},
      {"wrong limit type", {{"conflict_id", "c"}, {"expected_revision", "r"}, {"variant_id", "v"}, {"limit", "5"}},
       "limit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = decode_conflict_attachment_list_request(c.arguments);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().message, "Arguments do not match the operation schema");
    EXPECT_EQ(got.error().details["argument_path"], c.path);
  }
  // The positional form gives every element: the defaulted offset stands before the optional length.
  auto short_form = decode_conflict_asset_read_request(json::array({"c", "r", "v", "a", 0}));
  ASSERT_FALSE(short_form.has_value());
  EXPECT_EQ(short_form.error().details["argument_error"],
            "invalid length 5, expected struct ConflictAssetReadRequest with 6 elements");
  auto positional = decode_conflict_asset_read_request(json::array({"c", "r", "v", "a", 0, nullptr}));
  ASSERT_TRUE(positional.has_value()) << positional.error().message << positional.error().details.dump();
  EXPECT_EQ(positional->offset.value, 0u);
  EXPECT_EQ(positional->length, std::nullopt);
}

TEST_F(ConflictReads, AttachmentBytesInChunks) {
  const auto sources = documents::conflict_attachment_sources(conflict_.first_content.metadata);
  const std::string big_id = documents::conflict_attachment_id("v0", 0, sources[0].asset, sources[0].name);
  ConflictAssetReadRequest request{"c1", revision_, "v0", big_id, 0, std::nullopt};
  auto first = read_conflict_attachment(conflict_, request);
  ASSERT_TRUE(first.has_value()) << first.error().full_text();
  EXPECT_EQ(first->byte_count.value, 262144u);
  EXPECT_FALSE(first->eof);
  EXPECT_EQ(core::base64_decode(first->data_base64).value(), big_.substr(0, 262144));
  EXPECT_EQ(first->chunk_sha256, core::sha256_hex(big_.substr(0, 262144)));

  request.offset = 262144;
  auto second = read_conflict_attachment(conflict_, request);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->byte_count.value, 37856u);
  EXPECT_TRUE(second->eof);

  request.offset = 300000;
  auto at_end = read_conflict_attachment(conflict_, request);
  ASSERT_TRUE(at_end.has_value());
  EXPECT_EQ(at_end->byte_count.value, 0u);
  EXPECT_TRUE(at_end->eof);

  struct Case {
    const char* name;
    ConflictAssetReadRequest request;
    core::ErrorCode code;
    const char* message;
  };
  const std::string gone_id = documents::conflict_attachment_id("v0", 1, sources[1].asset, sources[1].name);
  const Case cases[] = {
      {"past the end", {"c1", revision_, "v0", big_id, 300001, std::nullopt}, core::ErrorCode::InvalidArgument,
       "Attachment offset exceeds its size"},
      {"length 0", {"c1", revision_, "v0", big_id, 0, core::json::Size(0)}, core::ErrorCode::InvalidArgument,
       "Use the shared binary chunk size"},
      {"length too large", {"c1", revision_, "v0", big_id, 0, core::json::Size(262145)},
       core::ErrorCode::InvalidArgument, "Use the shared binary chunk size"},
      {"missing asset", {"c1", revision_, "v0", gone_id, 0, std::nullopt}, core::ErrorCode::CapabilityUnavailable,
       "The reviewed attachment is missing or failed integrity verification"},
      {"id of another variant", {"c1", revision_, "v1", big_id, 0, std::nullopt}, core::ErrorCode::InvalidArgument,
       "Attachment does not belong to the reviewed variant"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = read_conflict_attachment(conflict_, c.request);
    ASSERT_FALSE(got.has_value());
    const core::ApiError* e = core::find_api_error(got.error());
    ASSERT_NE(e, nullptr) << got.error().full_text();
    EXPECT_EQ(e->code, c.code);
    EXPECT_EQ(e->message, c.message);
  }
}

}  // namespace
}  // namespace quillet::application_api
