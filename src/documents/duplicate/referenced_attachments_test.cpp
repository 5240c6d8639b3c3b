#include "documents/duplicate/referenced_attachments.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/api_error.h"
#include "core/crypto.h"
#include "core/json/write.h"
#include "documents/test_store.h"

namespace quillet::documents {
namespace {

using nlohmann::json;

using core::json::write_compact;

std::vector<std::string> filenames(const json& metadata) {
  std::vector<std::string> out;
  for (const json& entry : metadata["files"]) out.push_back(entry.value("filename", std::string("?")));
  return out;
}

class ReferencedAttachments : public ::testing::Test {
 protected:
  void SetUp() override {
    store_.memo({.id = "owner", .content = "x"});
    store_.memo({.id = "other", .content = "y"});
  }
  test_support::TestStore store_;
};

TEST_F(ReferencedAttachments, AppendsStoredRowsOfUnlistedNames) {
  store_.file_row("f2", "owner", "b.png");
  store_.file_row("f1", "other", "b.png");  // the row whose id sorts first is used
  store_.file_row("f3", "owner", "a.png");
  store_.file_row("f4", "owner", "listed.png");
  store_.file_row("f5", "owner", "link.png");
  store_.attachment("b.png", "B");
  // A symbolic link in the memo files folder is never followed: its attachment counts as missing.
  std::filesystem::create_symlink(store_.attachment("target.png", "T"), memo_files_root() / "link.png");

  json metadata = {{"files", json::array({{{"id", "own"}, {"filename", "listed.png"}}, 7, {{"filename", 3}}})}};
  auto added =
      add_referenced_attachments(store_.db(), metadata, {"b.png", "a.png", "listed.png", "norow.png", "link.png"});
  ASSERT_TRUE(added.has_value()) << added.error().full_text();
  const json& files = metadata["files"];
  ASSERT_EQ(files.size(), 6u);
  EXPECT_EQ(write_compact(files[3]), R"({"asset":null,"created_at":"2024-05-02T08:00:00Z","filename":"a.png","id":"f3",)"
                               R"("memo_id":"owner","mime_type":"image/png","missing":true,)"
                               R"("original_name":"original-a.png"})");
  EXPECT_EQ(write_compact(files[4]), R"({"asset":"assets/)" + core::sha256_hex("B") +
                                   R"(.png","created_at":"2024-05-02T08:00:00Z","filename":"b.png","id":"f1",)"
                                   R"("memo_id":"other","mime_type":"image/png","original_name":"original-b.png"})");
  EXPECT_EQ(files[5]["filename"], "link.png");
  EXPECT_EQ(files[5]["asset"], nullptr);
  EXPECT_EQ(files[5]["missing"], true);

  // Names already listed are left alone on a second call.
  EXPECT_TRUE(add_referenced_attachments(store_.db(), metadata, {"a.png", "b.png"}).has_value());
  EXPECT_EQ(metadata["files"].size(), 6u);
}

TEST_F(ReferencedAttachments, Drawings) {
  const std::string dependency = "assets/" + std::string(64, 'd') + ".png";
  store_.file_row("d1", "other", "plan.excalidraw");
  store_.attachment("plan.excalidraw", R"({"type":"excalidraw","files":{"i":{"dataURL":"qlt-asset:)" + dependency + R"("}}})");
  store_.file_row("d2", "other", "junk.excalidraw");
  store_.attachment("junk.excalidraw", "not json");
  store_.file_row("d3", "other", "x.EXCALIDRAW");
  store_.attachment("x.EXCALIDRAW", R"({"files":{"i":{"dataURL":"qlt-asset:y"}}})");
  store_.file_row("d4", "other", "gone.excalidraw");

  json metadata = {{"files", json::array()}};
  ASSERT_TRUE(add_referenced_attachments(store_.db(), metadata,
                                         {"plan.excalidraw", "junk.excalidraw", "x.EXCALIDRAW", "gone.excalidraw"})
                  .has_value());
  const json& files = metadata["files"];
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[0]["filename"], "gone.excalidraw");
  EXPECT_FALSE(files[0].contains("dependencies"));
  EXPECT_EQ(files[0]["missing"], true);
  EXPECT_EQ(files[1]["filename"], "junk.excalidraw");
  EXPECT_EQ(files[1]["dependencies"], json::array());
  EXPECT_EQ(files[2]["filename"], "plan.excalidraw");
  EXPECT_EQ(files[2]["dependencies"], json::array({dependency}));
  EXPECT_TRUE(files[2]["asset"].is_string());
  EXPECT_EQ(files[3]["filename"], "x.EXCALIDRAW");
  EXPECT_FALSE(files[3].contains("dependencies"));
  EXPECT_TRUE(files[3]["asset"].is_string());
}

TEST_F(ReferencedAttachments, Refusals) {
  for (json metadata : {json::object(), json{{"files", json::object()}}, json::array()}) {
    SCOPED_TRACE(write_compact(metadata));
    EXPECT_EQ(add_referenced_attachments(store_.db(), metadata, {}).error().full_text(), "Invalid attachments");
  }
  store_.file_row("bad", "other", "a:b.png");
  json metadata = {{"files", json::array()}};
  auto refused = add_referenced_attachments(store_.db(), metadata, {"a:b.png"});
  ASSERT_FALSE(refused.has_value());
  const core::ApiError* api = core::find_api_error(refused.error());
  ASSERT_NE(api, nullptr) << refused.error().full_text();
  EXPECT_EQ(api->code, core::ErrorCode::ValidationFailed);
  EXPECT_EQ(api->message, "Repair the shared attachment name before copying");
  EXPECT_FALSE(api->retryable);
}

TEST_F(ReferencedAttachments, CarryOver) {
  store_.file_row("f1", "other", "a.png");
  store_.file_row("f2", "other", "b.png");
  store_.file_row("f3", "other", "c.png");

  // The incoming text and the memo's processed text name the same file: one entry. A source text that is not a
  // string adds nothing.
  json memo = {{"memo", {{"source_text", 5}, {"processed_text", "![b](b.png) ![a](a.png)"}}}, {"files", json::array()}};
  ASSERT_TRUE(carry_referenced_attachments(store_.db(), memo, "[a](a.png) `[c](c.png)`").has_value());
  EXPECT_THAT(filenames(memo), ::testing::ElementsAre("a.png", "b.png"));
  EXPECT_EQ(memo["files"][0]["memo_id"], "other");

  // A second call for another text that references the same file adds nothing.
  ASSERT_TRUE(carry_referenced_attachments(store_.db(), memo, "see [again](./a.png?x)").has_value());
  EXPECT_EQ(memo["files"].size(), 2u);

  // A null source text is skipped, a string one is read.
  json layers = {{"memo", {{"source_text", nullptr}, {"processed_text", "[c](c.png)"}}}, {"files", json::array()}};
  ASSERT_TRUE(carry_referenced_attachments(store_.db(), layers, "").has_value());
  EXPECT_THAT(filenames(layers), ::testing::ElementsAre("c.png"));

  // Nothing referenced and no text layers: success, files unchanged; without a files array: refused all the same.
  json bare = {{"memo", json::object()}, {"files", json::array({{{"filename", "keep.png"}}})}};
  ASSERT_TRUE(carry_referenced_attachments(store_.db(), bare, "no references").has_value());
  EXPECT_EQ(write_compact(bare["files"]), R"([{"filename":"keep.png"}])");
  json no_files = {{"memo", "not an object"}};
  EXPECT_EQ(carry_referenced_attachments(store_.db(), no_files, "").error().full_text(), "Invalid attachments");
}

}  // namespace
}  // namespace quillet::documents
