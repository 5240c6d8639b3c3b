#include <gtest/gtest.h>

#include "application_api_types/contract.h"
#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/semantic_search/semantic_search.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

TEST(SemanticSearchHits, SchemaBoundsThePercentageToAByte) {
  const json::Json page = root_contract<SemanticSearchPage>();
  EXPECT_EQ(page["properties"]["items"],
            (json::Json{{"type", "array"}, {"items", {{"$ref", "#/$defs/SemanticSearchHit"}}}}));
  const json::Json& hit = page["$defs"]["SemanticSearchHit"];
  EXPECT_EQ(hit["additionalProperties"], false);
  EXPECT_EQ(hit["required"], json::Json::array({"memo"}));
  EXPECT_EQ(hit["properties"]["memo"], (json::Json{{"$ref", "#/$defs/MemoSnapshot"}}));
  EXPECT_EQ(hit["properties"]["match_percent"],
            (json::Json{{"type", json::Json::array({"integer", "null"})},
                        {"format", "uint8"},
                        {"minimum", 0},
                        {"maximum", 255}}));
  EXPECT_FALSE(hit.contains("description"));
  EXPECT_TRUE(page["$defs"].contains("MemoSnapshot"));
}

TEST(SemanticSearchHits, ReadingAndRequestTexts) {
  SemanticSearchHit hit;
  hit.match_percent = 255;
  const json::Json written = json::to_value(hit);
  EXPECT_EQ(written["match_percent"], 255);
  EXPECT_EQ(test_support::decode_case<SemanticSearchHit>(written.dump()), hit);
  json::Json without = written;
  without.erase("match_percent");
  EXPECT_EQ(test_support::decode_case<SemanticSearchHit>(without.dump()).match_percent, std::nullopt);
  json::Json over = written;
  over["match_percent"] = 256;
  json::Json extra = written;
  extra["score"] = 1;
  test_support::expect_refusals<SemanticSearchHit>({
      {over.dump(), "invalid value: integer `256`, expected u8", "match_percent"},
      {extra.dump(), "unknown field `score`, expected `memo` or `match_percent`", "score"},
  });
  test_support::expect_refusals<SemanticSearchRequest>({
      {R"("cats")", "invalid type: string \"cats\", expected struct SemanticSearchRequest", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
