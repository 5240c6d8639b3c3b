// The shape dispatch of analysis sources and the JSON forms of the read result pages they carry: accepted
// inputs with their canonical text, and refusals with exact messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application_api_types/analysis/analysis_sources.h"
#include "application_api_types/core_types/refusal_table.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::decode_case;
using test_support::expect_refusals;

constexpr std::string_view kSourcesMemo =
    R"({"memo_id":"m","revision":"r","title":"t","source":"manual","lifecycle":"saved","created_at":"c",)"
    R"("pinned":false,"tag_ids":[],"category_ids":[],"capabilities":[true,true,true]})";
constexpr std::string_view kSourcesMemoWritten =
    R"({"memo_id":"m","revision":"r","title":"t","source":"manual","lifecycle":"saved","created_at":"c",)"
    R"("expires_at":null,"pinned":false,"tag_ids":[],"category_ids":[],"parent_folder_id":null,)"
    R"("draft_destination_folder_id":null,"capabilities":{"can_edit":true,"can_create_reminder":true,)"
    R"("can_create_agent_plan":true,"can_select_text_layer":false}})";

std::string document_page(std::string_view extra = "") {
  std::string text = R"({"memo":)" + std::string(kSourcesMemo) +
                     R"(,"text_layer":"processed","markdown":"# A","content_digest":"d","byte_count":3,)"
                     R"("complete":true,"offset":0,"offset_encoding":"utf8_bytes","state":"persisted")";
  if (!extra.empty()) text += "," + std::string(extra);
  return text + "}";
}

struct DispatchedSources {
  std::string input;
  std::size_t form;  // the variant's index
  std::string text;
};

TEST(AnalysisSourcesCodec, ShapeChoosesTheForm) {
  const std::string document_written =
      R"({"memo":)" + std::string(kSourcesMemoWritten) +
      R"(,"text_layer":"processed","markdown":"# A","content_digest":"d","byte_count":3,"complete":true,)"
      R"("next_offset":null,"offset":0,"offset_encoding":"utf8_bytes","state":"persisted"})";
  const std::vector<DispatchedSources> cases = {
      {"[]", 0, "[]"},
      {R"([["m","r"],{"expected_revision":"s","memo_id":"n"},["o","t","processed"]])", 0,
       R"([{"memo_id":"m","expected_revision":"r","text_layer":"source"},)"
       R"({"memo_id":"n","expected_revision":"s","text_layer":"source"},)"
       R"({"memo_id":"o","expected_revision":"t","text_layer":"processed"}])"},
      {document_page(), 1, document_written},
      {document_page(R"("next_offset":null)"), 1, document_written},
      {R"({"ranked_match_count":1,"candidate_limit":50,"items":[{"memo":)" + std::string(kSourcesMemo) +
           R"(,"match_percent":255},[)" + std::string(kSourcesMemo) + R"(,null]]})",
       2,
       R"({"items":[{"memo":)" + std::string(kSourcesMemoWritten) + R"(,"match_percent":255},{"memo":)" +
           std::string(kSourcesMemoWritten) + R"(,"match_percent":null}],"ranked_match_count":1,)"
           R"("candidate_limit":50,"next_cursor":null})"},
      {R"({"items":[)" + std::string(kSourcesMemo) + R"(],"next_cursor":"c2"})", 3,
       R"({"items":[)" + std::string(kSourcesMemoWritten) + R"(],"next_cursor":"c2"})"},
      {R"({"inputs":{}})", 4, R"({"inputs":{}})"},
      {R"({"inputs":{"b":[1,{"z":null}],"a":"x"}})", 4, R"({"inputs":{"a":"x","b":[1,{"z":null}]}})"},
  };
  for (const DispatchedSources& c : cases) {
    SCOPED_TRACE(c.input);
    const auto sources = decode_case<AnalysisSources>(c.input);
    EXPECT_EQ(sources.index(), c.form);
    EXPECT_EQ(json::to_text(sources), c.text);
  }
}

TEST(AnalysisSourcesCodec, TheChosenFormsErrorIsTheResult) {
  expect_refusals<AnalysisSources>({
      {"{}", "missing field `items`", "."},
      {R"({"memo":null,"text_layer":"source"})", "invalid type: null, expected struct MemoSnapshot", "."},
      {document_page(R"("ranked_match_count":1)"),
       "unknown field `ranked_match_count`, expected one of `memo`, `text_layer`, `markdown`, `content_digest`, "
       "`byte_count`, `complete`, `next_offset`, `offset`, `offset_encoding`, `state`",
       "."},
      {R"({"inputs":{},"extra":1})", "unknown field `extra`, expected `inputs`", "."},
      // "inputs" is looked for before "memo" and "ranked_match_count", whatever the declaration order.
      {R"({"memo":null,"inputs":{}})", "unknown field `memo`, expected `inputs`", "."},
      {R"({"ranked_match_count":1,"inputs":{}})", "unknown field `ranked_match_count`, expected `inputs`", "."},
      {R"("m")", "invalid type: string \"m\", expected struct MemoPage", "."},
      {"7", "invalid type: integer `7`, expected struct MemoPage", "."},
      {R"([{"memo_id":"m","expected_revision":"r","text_layer":null}])", "invalid type: null, expected string or map",
       "."},
      {R"([["m"]])", "invalid length 1, expected struct AnalysisSource with 3 elements", "."},
      {R"([["m","r","source",1]])", "invalid length 4, expected fewer elements in array", "."},
      {R"([1])", "invalid type: integer `1`, expected struct AnalysisSource", "."},
      {R"({"memo":)" + std::string(kSourcesMemo) + R"(,"markdown":"","content_digest":"d","byte_count":3,)"
           R"("complete":true,"offset":0,"offset_encoding":"utf8_bytes","state":"persisted"})",
       "missing field `text_layer`", "."},
      {R"({"ranked_match_count":1,"candidate_limit":1,"items":[{"memo":)" + std::string(kSourcesMemo) +
           R"(,"match_percent":256}]})",
       "invalid value: integer `256`, expected u8", "."},
      {R"({"ranked_match_count":1,"candidate_limit":1,"items":[{"memo":)" + std::string(kSourcesMemo) +
           R"(,"match_percent":-1}]})",
       "invalid value: integer `-1`, expected u8", "."},
      {R"({"ranked_match_count":1,"candidate_limit":1,"items":[[)" + std::string(kSourcesMemo) + "]]}",
       "invalid length 1, expected struct SemanticSearchHit with 2 elements", "."},
      {R"({"items":[],"next_cursor":null,"limit":5})", "unknown field `limit`, expected `items` or `next_cursor`",
       "."},
  });
  expect_refusals<DocumentSnapshot>({
      {"[" + std::string(kSourcesMemo) + R"(,"source","","d",3,true,null,0,"utf8_bytes"])",
       "invalid length 9, expected struct DocumentSnapshot with 10 elements", "."},
      {R"("page")", "invalid type: string \"page\", expected struct DocumentSnapshot", "."},
  });
  expect_refusals<SemanticSearchPage>({
      {R"([[],1,1])", "invalid length 3, expected struct SemanticSearchPage with 4 elements", "."},
      {R"({"items":[],"ranked_match_count":1.5})", "invalid type: floating point `1.5`, expected usize",
       "ranked_match_count"},
  });
  expect_refusals<ProvidedInputs>({
      {"[]", "invalid length 0, expected struct Provided with 1 element", "."},
      {R"([{},1])", "invalid length 2, expected fewer elements in array", "."},
      {R"("inputs")", "invalid type: string \"inputs\", expected struct Provided", "."},
      {R"({"inputs":null})", "invalid type: null, expected a map", "inputs"},
  });
  expect_refusals<MemoPage>({
      {R"([[]])", "invalid length 1, expected struct MemoPage with 2 elements", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
