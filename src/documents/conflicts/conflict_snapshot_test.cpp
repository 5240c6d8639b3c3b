#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/json/write.h"
#include "documents/codec/checksum_encoding.h"
#include "documents/comparison/related_data.h"
#include "documents/conflicts/loaded_conflict.h"

namespace quillet::documents {
namespace {

using namespace application_api_types;

TEST(ConflictSnapshotJson, WritesEveryKeyWithNullsAndMissingOnlyWhenTrue) {
  ConflictSnapshot empty;
  empty.conflict_id = "c";
  empty.revision = "r";
  EXPECT_EQ(core::json::write_compact(write_conflict_snapshot(empty)),
            R"({"automatic_merge_available":false,"available_choices":[],"base_variant_id":null,"conflict_id":"c",)"
            R"("kind":"previous","local_available":false,"owner":{"kind":"memo","resource_id":""},)"
            R"("related_deletions":[],"revision":"r","source":"previous","title":"","variants":[]})");

  ConflictSnapshot full = empty;
  full.source = ConflictSource::Editing;
  full.kind = ConflictKind::InvalidCopy;
  full.owner = {ConflictDocumentKind::Report, "rep"};
  full.available_choices = {ConflictChoiceKind::Merge, ConflictChoiceKind::Later};
  full.base_variant_id = "v0";
  full.related_deletions = {{"d1", {"o1", "o2"}}};
  ConflictVariant present;
  present.variant_id = "v0";
  present.label = "Mine";
  present.source = ConflictVariantSource::Saved;
  present.body_digest = "bd";
  ConflictVariant gone = present;
  gone.missing = true;
  gone.variant_id = "v1";
  gone.metadata_bytes = 7;
  gone.metadata_digest = "md";
  full.variants = {present, gone};
  const nlohmann::json written = write_conflict_snapshot(full);
  EXPECT_EQ(written["source"], "editing");
  EXPECT_EQ(written["kind"], "invalid_copy");
  EXPECT_EQ(written["owner"], (nlohmann::json{{"kind", "report"}, {"resource_id", "rep"}}));
  EXPECT_EQ(written["available_choices"], (nlohmann::json{"merge", "later"}));
  EXPECT_EQ(written["base_variant_id"], "v0");
  EXPECT_EQ(written["related_deletions"],
            (nlohmann::json{{{"dependency_conflict_id", "d1"}, {"owner_conflict_ids", {"o1", "o2"}}}}));
  EXPECT_EQ(core::json::write_compact(written["variants"][0]),
            R"({"attachment_count":0,"body_bytes":0,"body_digest":"bd","label":"Mine","mergeable":false,)"
            R"("metadata_bytes":null,"metadata_digest":null,"source":"saved","truncated":false,"variant_id":"v0",)"
            R"("verified":false,"version":""})");
  EXPECT_EQ(written["variants"][1]["missing"], true);
  EXPECT_EQ(written["variants"][1]["metadata_bytes"], 7);
  EXPECT_EQ(serialize_conflict_variants(full.variants), written["variants"]);
  EXPECT_EQ(serialize_conflict_deletion_groups(full.related_deletions), written["related_deletions"]);

  const std::pair<ConflictVariantSource, const char*> names[] = {
      {ConflictVariantSource::Local, "local"}, {ConflictVariantSource::Previous, "previous"},
      {ConflictVariantSource::Provider, "provider"}, {ConflictVariantSource::Base, "base"},
      {ConflictVariantSource::Agent, "agent"}, {ConflictVariantSource::Saved, "saved"}};
  for (const auto& [source, name] : names) EXPECT_EQ(conflict_variant_source_name(source), name);
  EXPECT_EQ(conflict_source_name(ConflictSource::Sync), "sync");
}

TEST(ConflictSnapshotJson, LoadedVariantsCarryTheirSizesAndDigests) {
  Document content;
  content.kind = "note";
  content.id = "m1";
  content.body = "héllo";
  content.metadata = {{"files", {{{"filename", "a"}}, {{"filename", "b"}}}}, {"audio", "assets/x.m4a"}};
  const LoadedConflict loaded = make_loaded_conflict("c", {{"v0", "Mine", content}}, std::nullopt).value();
  const ConflictVariant& v = loaded.snapshot.variants[0];
  EXPECT_EQ(v.body_bytes.value, 6u);
  EXPECT_EQ(v.body_digest.size(), 64u);
  EXPECT_EQ(v.metadata_bytes, core::json::Size{core::json::write_compact(content.metadata).size()});
  EXPECT_EQ(v.attachment_count.value, 3u);
  EXPECT_TRUE(v.mergeable);
  EXPECT_FALSE(v.verified);  // no stored checksum
  EXPECT_EQ(v.source, ConflictVariantSource::Local);
}

TEST(ConflictSnapshotJson, VariantVersionNamesTheFileItWasReadFrom) {
  const Document note =
      make_checksummed_document("note", "m1", {{"memo", {{"title", "T"}}}, {"settings_modified_at", "x"}}, "body")
          .value();
  const Document label = make_checksummed_document("label", "l1", {{"kind", "tag"}}, "").value();
  const std::string note_file = encode_document(note, true).value();
  const LoadedConflict loaded =
      make_loaded_conflict("c", {{"local", "Mine", note}, {"saved", "Label", label, ConflictVariantSource::Saved}},
                           std::nullopt)
          .value();
  const ConflictVariant& first = loaded.snapshot.variants[0];
  EXPECT_EQ(first.version, review_fingerprint(note_file));
  EXPECT_TRUE(first.version.starts_with("review:"));
  EXPECT_TRUE(first.verified);
  EXPECT_TRUE(first.mergeable);
  const ConflictVariant& second = loaded.snapshot.variants[1];
  EXPECT_EQ(second.source, ConflictVariantSource::Saved);
  EXPECT_FALSE(second.mergeable);
  EXPECT_NE(second.version, first.version);
}

TEST(ConflictSnapshotJson, OwnerOfReviewedDocument) {
  struct Case {
    const char* name;
    const char* kind;
    nlohmann::json metadata;
    std::optional<ConflictDocumentKind> owner;  // none: refused
    const char* message;
  };
  const Case cases[] = {
      {"note", "note", nlohmann::json::object(), ConflictDocumentKind::Memo, ""},
      {"folder", "folder", nlohmann::json::object(), ConflictDocumentKind::Folder, ""},
      {"run", "run", nlohmann::json::object(), ConflictDocumentKind::Report, ""},
      {"tag", "label", {{"kind", "tag"}}, ConflictDocumentKind::Tag, ""},
      {"category", "label", {{"kind", "category"}}, ConflictDocumentKind::Category, ""},
      {"label of another kind", "label", {{"kind", "topic"}}, std::nullopt, "Invalid reviewed label kind"},
      {"label without kind", "label", nlohmann::json::object(), std::nullopt, "Invalid reviewed label kind"},
      {"unknown kind", "draft", nlohmann::json::object(), std::nullopt, "Invalid reviewed owner kind"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document document;
    document.kind = c.kind;
    document.id = "x1";
    document.metadata = c.metadata;
    auto owner = owner_of_reviewed_document(document);
    if (c.owner) {
      ASSERT_TRUE(owner.has_value()) << owner.error().message;
      EXPECT_EQ(*owner, (ConflictOwner{*c.owner, "x1"}));
    } else {
      ASSERT_FALSE(owner.has_value());
      EXPECT_EQ(owner.error().code, core::ErrorCode::InvalidArgument);
      EXPECT_EQ(owner.error().message, c.message);
      EXPECT_FALSE(owner.error().retryable);
    }
  }
}

TEST(ConflictSnapshotJson, ConflictTitleTakesTheFirstThatApplies) {
  struct Case {
    const char* name;
    nlohmann::json metadata;
    const char* body;
    const char* title;
  };
  const Case cases[] = {
      {"memo title", {{"memo", {{"title", "Memo"}}}, {"name", "Name"}}, "line", "Memo"},
      {"empty memo title", {{"memo", {{"title", ""}}}, {"name", "Name"}}, "line", "Name"},
      {"name", {{"name", ""}, {"user_request", "Ask"}}, "line", ""},
      {"user request", {{"name", 5}, {"user_request", "Ask"}}, "line", "Ask"},
      {"first line", {{"memo", nullptr}}, "first\r\nsecond", "first"},
      {"single line", nlohmann::json::object(), "only", "only"},
      {"empty body", nlohmann::json::object(), "", "x1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document document;
    document.kind = "note";
    document.id = "x1";
    document.metadata = c.metadata;
    document.body = c.body;
    EXPECT_EQ(conflict_title(document), c.title);
  }
}

}  // namespace
}  // namespace quillet::documents
