#include "documents/comparison/related_data.h"

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/api_error.h"
#include "core/crypto.h"
#include "documents/codec/checksum_encoding.h"

namespace quillet::documents {
namespace {

using nlohmann::json;

Document note_of(json metadata, std::string body = "Body text") {
  auto made = make_checksummed_document("note", "m1", std::move(metadata), std::move(body));
  EXPECT_TRUE(made.has_value()) << made.error().full_text();
  return *made;
}

// The JSON file form of a document, which decodes without an envelope.
std::string file_of(const Document& d) {
  json file = {{"format", d.format}, {"kind", d.kind}, {"id", d.id}, {"metadata", d.metadata}, {"body", d.body},
               {"checksum", d.checksum}};
  return file.dump();
}

const json kBaseMetadata = {
    {"memo", {{"title", "T"}, {"last_text_layer", "source"}, {"last_edited_at", "2024-01-01T00:00:00Z"}}},
    {"settings_modified_at", "2024-01-01T00:00:00Z"},
    {"plans",
     {{{"id", "p1"}, {"kind", "reminder"}, {"updated_at", "a"}},
      {{"id", "p2"}, {"selection_id", "s1"}, {"updated_at", "a"}},
      {{"id", "p3"}, {"selection_id", nullptr}},
      {{"id", "p4"}, {"selection_id", 7}},
      {{"id", "p5"}, {"selection_id", ""}},
      "not a plan"}},
    {"selections", {{{"id", "s1"}, {"updated_at", "a"}}}},
    {"selectionLinks", {{{"from", "s1"}, {"to", "x"}}}},
    {"notifications", json::array()},
};

TEST(RelatedDataViews, SplitPlansBySelection) {
  const Document d = note_of(kBaseMetadata);
  const json settings = settings_comparison_value(d);
  EXPECT_FALSE(settings.contains("selections"));
  EXPECT_FALSE(settings.contains("selectionLinks"));
  EXPECT_FALSE(settings.contains("notifications"));
  EXPECT_FALSE(settings.contains("settings_modified_at"));
  EXPECT_EQ(settings["plans"], (json{{{"id", "p1"}, {"kind", "reminder"}},
                                     {{"id", "p3"}, {"selection_id", nullptr}},
                                     {{"id", "p4"}, {"selection_id", 7}},
                                     "not a plan"}));

  const json related = related_data_value(d);
  EXPECT_EQ(related.dump(),
            R"({"plans":[{"id":"p2","selection_id":"s1"},{"id":"p5","selection_id":""}],)"
            R"("selectionLinks":[{"from":"s1","to":"x"}],"selections":[{"id":"s1"}]})");

  const Document bare = note_of(json::object());
  EXPECT_EQ(related_data_value(bare).dump(), R"({"plans":[],"selectionLinks":[],"selections":[]})");
  EXPECT_EQ(settings_comparison_value(bare)["plans"], json::array());
}

TEST(RelatedDataViews, VolatileEntriesNeverDiffer) {
  json changed = kBaseMetadata;
  changed["settings_modified_at"] = "2025-05-05T00:00:00Z";
  changed["memo"]["last_edited_at"] = "2025-05-05T00:00:00Z";
  changed["plans"][1]["updated_at"] = "b";
  changed["selections"][0]["updated_at"] = "b";
  changed["notifications"] = json::array({{{"id", "x"}}});
  const Document a = note_of(kBaseMetadata);
  const Document b = note_of(changed);
  EXPECT_EQ(settings_comparison_value(a), settings_comparison_value(b));
  EXPECT_EQ(related_data_value(a), related_data_value(b));

  // The notifications change the fingerprint; the other volatile entries do not.
  json without_notification_change = changed;
  without_notification_change["notifications"] = json::array();
  EXPECT_EQ(review_fingerprint(file_of(a)), review_fingerprint(file_of(note_of(without_notification_change))));
  EXPECT_NE(review_fingerprint(file_of(a)), review_fingerprint(file_of(b)));
}

TEST(ReviewFingerprint, NamesDocumentsByContentAndOtherBytesByBytes) {
  const std::string review = review_fingerprint(file_of(note_of(kBaseMetadata)));
  EXPECT_TRUE(review.starts_with("review:"));
  EXPECT_EQ(review.size(), 71u);
  EXPECT_EQ(review_fingerprint(""), "raw:" + core::sha256_hex(""));
  const std::string not_utf8 = "\xff\xfe";
  EXPECT_EQ(review_fingerprint(not_utf8), "raw:" + core::sha256_hex(not_utf8));
  EXPECT_EQ(review_fingerprint(not_utf8).size(), 68u);

  // The stored checksum plays no part: a stale one gives the same fingerprint.
  json layered = kBaseMetadata;
  layered["memo"]["source_text"] = "Body text";
  Document stale = note_of(layered);
  const std::string intact = review_fingerprint(file_of(stale));
  stale.checksum = std::string(64, '0');
  EXPECT_EQ(review_fingerprint(file_of(stale)), intact);
}

TEST(BoundedWriter, StopsAtTheNestingLimit) {
  json deep = json::array();
  for (int i = 1; i < 5; ++i) deep = json::array({std::move(deep)});
  EXPECT_EQ(write_compact_bounded(deep, 5).value(), "[[[[[]]]]]");
  auto refused = write_compact_bounded(deep, 4);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "JSON value is nested too deeply");
  EXPECT_EQ(write_compact_bounded(json{{"b", 1.0}, {"a", "\u00e9/"}}, 1).value(), R"({"a":"é/","b":1.0})");
}

TEST(DiffersForReview, BlankNotesNeverDiffer) {
  const Document blank = note_of(kBaseMetadata, " \n\t\u3000");
  EXPECT_FALSE(differs_for_review(blank, note_of(json::object(), "other")));
  EXPECT_TRUE(differs_for_review(note_of(kBaseMetadata), note_of(json::object())));
  EXPECT_TRUE(differs_for_review(note_of(kBaseMetadata), note_of(kBaseMetadata, "changed")));

  json volatile_only = kBaseMetadata;
  volatile_only["settings_modified_at"] = "2025-05-05T00:00:00Z";
  volatile_only["memo"]["last_edited_at"] = "2025-05-05T00:00:00Z";
  volatile_only["notifications"] = json::array({{{"id", "x"}}});
  EXPECT_FALSE(differs_for_review(note_of(kBaseMetadata), note_of(volatile_only)));
}

core::ErrorCode api_code(const core::Error& e) {
  const core::ApiError* api = core::find_api_error(e);
  EXPECT_NE(api, nullptr) << e.full_text();
  return api ? api->code : core::ErrorCode::IoError;
}

TEST(ComposeMergedNote, TakesSettingsAndRelatedDataFromTheNamedSides) {
  json local_meta = kBaseMetadata;
  local_meta["color"] = "red";
  json remote_meta = kBaseMetadata;
  remote_meta["color"] = "blue";
  remote_meta["plans"] = {{{"id", "r1"}}, {{"id", "r2"}, {"selection_id", "rs"}}};
  remote_meta["selections"] = {{{"id", "rs"}}};
  remote_meta.erase("selectionLinks");
  const Document local = note_of(local_meta, "local text");
  const Document remote = note_of(remote_meta, "remote text");

  // Remote settings with local related data: the remote note's own plans, then the local selection plans.
  auto merged = compose_merged_note(local, remote, "remote", std::string("local"), "local text");
  ASSERT_TRUE(merged.has_value()) << merged.error().full_text();
  EXPECT_EQ(merged->body, "local text");
  EXPECT_EQ(merged->metadata["color"], "blue");
  EXPECT_EQ(merged->metadata["plans"],
            (json{{{"id", "r1"}}, local_meta["plans"][1], local_meta["plans"][4]}));
  EXPECT_EQ(merged->metadata["selections"], local_meta["selections"]);
  EXPECT_EQ(merged->metadata["selectionLinks"], local_meta["selectionLinks"]);
  EXPECT_EQ(merged->metadata["memo"]["source_text"], "local text");
  EXPECT_EQ(merged->checksum, compute_document_checksum(*merged).value());

  // Remote related data without selection links leaves none.
  auto remote_related = compose_merged_note(local, remote, "local", std::string("remote"), "remote text");
  ASSERT_TRUE(remote_related.has_value());
  EXPECT_FALSE(remote_related->metadata.contains("selectionLinks"));
  EXPECT_EQ(remote_related->metadata["color"], "red");
}

TEST(ComposeMergedNote, MarkdownMustMatchTheRelatedVersion) {
  const Document local = note_of(kBaseMetadata, "local text");
  const Document remote = note_of(kBaseMetadata, "remote text");
  json other_related = kBaseMetadata;
  other_related["selections"] = json::array();
  const Document remote_other = note_of(other_related, "remote text");
  struct Case {
    const char* name;
    const Document& remote;
    std::string metadata_source;
    std::optional<std::string> related_source;
    std::string markdown;
    std::optional<core::ErrorCode> refusal;
  };
  const Case cases[] = {
      {"same related data, free text", remote, "local", std::nullopt, "neither", std::nullopt},
      {"named related source needs its text", remote, "local", std::string("remote"), "neither",
       core::ErrorCode::RelatedDataLoss},
      {"named related source with its text", remote, "local", std::string("remote"), "remote text", std::nullopt},
      {"different related data, metadata side's text", remote_other, "remote", std::nullopt, "remote text",
       std::nullopt},
      {"different related data, other text", remote_other, "remote", std::nullopt, "local text",
       core::ErrorCode::RelatedDataLoss},
      {"capital L", remote, "Local", std::nullopt, "x", core::ErrorCode::InvalidArgument},
      {"unknown related source", remote, "local", std::string("both"), "x", core::ErrorCode::InvalidArgument},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = compose_merged_note(local, c.remote, c.metadata_source, c.related_source, c.markdown);
    if (!c.refusal) {
      ASSERT_TRUE(got.has_value()) << got.error().full_text();
      EXPECT_EQ(got->body, c.markdown);
      EXPECT_TRUE(got->metadata["plans"].is_array());
      continue;
    }
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(api_code(got.error()), *c.refusal);
  }
}

TEST(CarryReferencedAttachments, AddsOnlyReferencedUnlistedFiles) {
  const Document base = note_of({{"files", {{{"filename", "a.png"}, {"n", 1}}}}});
  const Document other = note_of({{"files",
                                   {{{"filename", "a.png"}, {"n", 2}},
                                    {{"filename", "b.png"}},
                                    {{"filename", "c.png"}},
                                    {{"filename", "b.png"}, {"n", 3}},
                                    {{"name", "no filename"}},
                                    "x"}}});
  auto carried = carry_referenced_attachments(base, other, "see a.png and b.png");
  ASSERT_TRUE(carried.has_value()) << carried.error().full_text();
  EXPECT_EQ(carried->metadata["files"], (json{{{"filename", "a.png"}, {"n", 1}}, {{"filename", "b.png"}}}));
  EXPECT_EQ(carried->body, base.body);

  auto none = carry_referenced_attachments(note_of(json::object()), note_of(json::object()), "");
  ASSERT_TRUE(none.has_value());
  EXPECT_EQ(none->metadata["files"], json::array());
}

}  // namespace
}  // namespace quillet::documents
