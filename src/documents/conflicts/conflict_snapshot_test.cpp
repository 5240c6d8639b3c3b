#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/json/write.h"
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
  full.owner = {ConflictOwnerKind::Report, "rep"};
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
  const LoadedConflict loaded = make_loaded_conflict("c", {{"v0", "Mine", content}}, std::nullopt);
  const ConflictVariant& v = loaded.snapshot.variants[0];
  EXPECT_EQ(v.body_bytes, 6u);
  EXPECT_EQ(v.body_digest.size(), 64u);
  EXPECT_EQ(v.metadata_bytes, core::json::write_compact(content.metadata).size());
  EXPECT_EQ(v.attachment_count, 3u);
}

}  // namespace
}  // namespace quillet::documents
