#include <gtest/gtest.h>

#include "application_api_types/conflicts/conflicts.h"
#include "application_api_types/documents/dialect_report.h"
#include "application_api_types/memo_queries/memo_queries.h"
#include "application_api_types/recovery/recovery.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

TEST(ApiTypesSchema, NamedTypesAndScopeAlternatives) {
  const json::Json query = json::root_schema<MemoQueryRequest>();
  EXPECT_EQ(query["title"], "MemoQueryRequest");
  EXPECT_EQ(query["additionalProperties"], false);
  ASSERT_TRUE(query.contains("$defs"));
  for (const char* name : {"MemoQueryFilters", "MemoQueryKind", "SharedFolderScope"})
    EXPECT_TRUE(query["$defs"].contains(name)) << name;
  EXPECT_EQ(query["$defs"].size(), 3u);

  const json::Json& arms = query["$defs"]["SharedFolderScope"]["oneOf"];
  ASSERT_EQ(arms.size(), 3u);
  EXPECT_EQ(arms[2]["properties"]["kind"]["const"], "folders");
  EXPECT_EQ(arms[2]["required"], json::Json::array({"kind", "folder_ids"}));

  const json::Json text = json::root_schema<RecoveryText>();
  EXPECT_EQ(text["properties"]["next_offset"]["type"], json::Json::array({"integer", "null"}));
  EXPECT_TRUE(text["$defs"].contains("TextLayer"));

  const json::Json read = json::root_schema<ConflictReadRequest>();
  EXPECT_EQ(read["required"], json::Json::array({"conflict_id", "expected_revision", "variant_id", "part"}));
}

TEST(ApiTypesDecode, DialectReport) {
  const auto report = json::decode_text<DialectReport>(
      R"({"content_digest":"ab","dialect_version":"2","node_types":["paragraph"],"rendered_diagrams":1,)"
      R"("selections":[{"selection_id":"s1","comment":null},{"selection_id":"s2","comment":"c"}]})");
  ASSERT_TRUE(report.has_value()) << report.error().message;
  EXPECT_EQ(report->content_digest, "ab");
  EXPECT_EQ(report->rendered_diagrams.value, 1u);
  ASSERT_EQ(report->selections.size(), 2u);
  EXPECT_EQ(report->selections[0], (RenderedSelection{"s1", std::nullopt}));
  EXPECT_EQ(report->selections[1], (RenderedSelection{"s2", "c"}));

  // Other members are refused.
  EXPECT_FALSE(json::decode_text<DialectReport>(
                   R"({"content_digest":"ab","dialect_version":"2","node_types":[],"rendered_diagrams":0,)"
                   R"("selections":[],"extra":1})")
                   .has_value());
  EXPECT_FALSE(json::decode_text<DialectReport>(
                   R"({"content_digest":"ab","dialect_version":"2","node_types":[],"rendered_diagrams":-1,)"
                   R"("selections":[]})")
                   .has_value());
}

TEST(ApiTypesMemoQueries, FiltersReadTheListFilters) {
  auto filters = json::decode_text<MemoQueryFilters>(
      R"({"created_after":"2024-05-01T00:00:00Z","created_before":null,"category_ids":["3","7"],"source":"manual",)"
      R"("pinned":true,"kind":"agent"})");
  ASSERT_TRUE(filters.has_value()) << filters.error().message;
  EXPECT_EQ(filters->created_after, "2024-05-01T00:00:00Z");
  EXPECT_EQ(filters->created_before, std::nullopt);
  EXPECT_EQ(filters->category_ids, (std::vector<std::string>{"3", "7"}));
  EXPECT_EQ(filters->source, "manual");
  EXPECT_EQ(filters->pinned, true);
  EXPECT_EQ(filters->kind, MemoQueryKind::Agent);

  auto empty = json::decode_text<MemoQueryFilters>("{}");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->category_ids.empty());

  // Closed: an unknown key and a null list are refused.
  EXPECT_FALSE(json::decode_text<MemoQueryFilters>(R"({"pinned":true,"colour":"red"})").has_value());
  EXPECT_FALSE(json::decode_text<MemoQueryFilters>(R"({"category_ids":null})").has_value());

  const json::Json schema = json::root_schema<MemoQueryRequest>()["$defs"]["MemoQueryFilters"];
  EXPECT_EQ(schema["properties"]["created_after"]["description"], "RFC3339 instant, inclusive.");
  EXPECT_EQ(schema["additionalProperties"], false);
}

}  // namespace
}  // namespace quillet::application_api_types
