#include "application_api_types/core_types/document_read.h"

#include <gtest/gtest.h>

#include "application_api_types/analysis/analysis_sources.h"
#include "application_api_types/core_types/refusal_table.h"
#include "core/api_args.h"
#include "core/json/codec_io.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::decode_case;
using test_support::parse_case;

constexpr const char* kSnapshotText =
    R"({"memo_id":"m","revision":"r","title":"t","source":"manual","lifecycle":"saved","created_at":"c",)"
    R"("pinned":false,"tag_ids":[],"category_ids":[],)"
    R"("capabilities":{"can_edit":true,"can_create_reminder":true,"can_create_agent_plan":true}})";

// A memo snapshot of `memo_id` at `revision`.
MemoSnapshot memo_at(const std::string& memo_id, const std::string& revision) {
  MemoSnapshot memo = decode_case<MemoSnapshot>(kSnapshotText);
  memo.memo_id = memo_id;
  memo.revision = revision;
  return memo;
}

TEST(DocumentReadTypes, NormalisedRequests) {
  for (const char* text : {R"({"memo_id":"m"})", R"(["m"])"}) {
    SCOPED_TRACE(text);
    auto normalized = core::normalize_arguments<DocumentRequest>(parse_case(text));
    ASSERT_TRUE(normalized.has_value());
    EXPECT_EQ(normalized->dump(), R"({"memo_id":"m","text_layer":"source"})");
  }
  auto validate = core::normalize_arguments<ValidateRequest>(
      parse_case(R"({"memo_id":"m","expected_revision":"r","candidate":{"markdown":"x","kind":"replace"}})"));
  ASSERT_TRUE(validate.has_value());
  EXPECT_EQ(
      validate->dump(),
      R"({"candidate":{"kind":"replace","markdown":"x"},"expected_revision":"r","memo_id":"m","text_layer":"source"})");
  EXPECT_EQ(decode_case<RangeRequest>(R"({"memo_id":"m","expected_revision":"r","offset":0,"length":10})"),
            (RangeRequest{"m", TextLayer::Source, "r", 0, 10}));
}

TEST(DocumentReadTypes, Refusals) {
  test_support::expect_refusals<DocumentRequest>({
      {R"([])", "invalid length 0, expected struct DocumentRequest with 2 elements", "."},
      {R"({"memo_id":"m","offset":0})", "unknown field `offset`, expected `memo_id` or `text_layer`", "offset"},
  });
  test_support::expect_refusals<RangeRequest>({
      {R"({"memo_id":"m","expected_revision":"r","offset":0})", "missing field `length`", "."},
      {R"({"memo_id":"m","expected_revision":"r","offset":-1,"length":1})",
       "invalid value: integer `-1`, expected usize", "offset"},
      // The array form is positional: the revision stands where the text layer belongs.
      {R"(["m","r",0,10])", "unknown variant `r`, expected `source` or `processed`", "[1]"},
      {R"(["m","source","r",0,10,1])", "invalid length 6, expected fewer elements in array", "."},
      {R"(["m"])", "invalid length 2, expected struct RangeRequest with 5 elements", "."},
  });
  test_support::expect_refusals<ValidateRequest>({
      {R"({"memo_id":"m","expected_revision":"r"})", "missing field `candidate`", "."},
      {R"({"memo_id":"m","expected_revision":"r","text_layer":null,"candidate":{"kind":"replace","markdown":""}})",
       "invalid type: null, expected string or map", "text_layer"},
      {R"(["m"])", "invalid length 2, expected struct ValidateRequest with 4 elements", "."},
  });
  test_support::expect_refusals<DocumentSnapshot>({
      {std::string(R"({"memo":)") + kSnapshotText +
           R"(,"text_layer":"source","markdown":"","content_digest":"d",)"
           R"("byte_count":0,"complete":true,"offset":0,"offset_encoding":"utf8_bytes","state":"persisted","x":1})",
       "unknown field `x`, expected one of `memo`, `text_layer`, `markdown`, `content_digest`, `byte_count`, "
       "`complete`, `next_offset`, `offset`, `offset_encoding`, `state`",
       "x"},
      {R"({"markdown":""})", "missing field `memo`", "."},
      {R"(1)", "invalid type: integer `1`, expected struct DocumentSnapshot", "."},
  });
  test_support::expect_refusals<DialectReport>({
      {R"({"content_digest":"d","dialect_version":"1","node_types":[],"rendered_diagrams":0,"selections":[],"x":1})",
       "unknown field `x`, expected one of `content_digest`, `dialect_version`, `node_types`, `rendered_diagrams`, "
       "`selections`",
       "x"},
      {R"(["d","1",[],0])", "invalid length 4, expected struct DialectReport with 5 elements", "."},
  });
  test_support::expect_refusals<RenderedSelection>({
      {R"(["s"])", "invalid length 1, expected struct RenderedSelection with 2 elements", "."},
      {R"(5)", "invalid type: integer `5`, expected struct RenderedSelection", "."},
  });
  test_support::expect_refusals<AnalysisSource>({
      {R"({"memo_id":"m"})", "missing field `expected_revision`", "."},
      {R"(["m"])", "invalid length 1, expected struct AnalysisSource with 3 elements", "."},
  });
  // A selection is open: another member is dropped.
  EXPECT_EQ(decode_case<RenderedSelection>(R"({"selection_id":"s","colour":"red"})"),
            (RenderedSelection{"s", std::nullopt}));
  EXPECT_EQ(decode_case<AnalysisSource>(R"({"memo_id":"m","expected_revision":"r"})").text_layer, TextLayer::Source);
}

TEST(DocumentReadTypes, WrittenResults) {
  DocumentSnapshot empty{memo_at("m", "r"), TextLayer::Source, "", "e3b0", 0, true, std::nullopt, 0,
                         "utf8_bytes",      "persisted"};
  const json::Json value = json::to_value(empty);
  EXPECT_EQ(value.size(), 10u);
  EXPECT_TRUE(value["next_offset"].is_null());
  const ValidationResult validation{true, "d", 3, false, std::nullopt};
  EXPECT_EQ(json::to_text(validation),
            R"({"valid":true,"content_digest":"d","byte_count":3,"changed":false,"dialect":null})");
  quillet::test_support::expect_round_trip(empty);
  quillet::test_support::expect_round_trip(RangeRequest{"m", TextLayer::Processed, "r", 4, 10});
  quillet::test_support::expect_round_trip(
      ValidateRequest{"m", TextLayer::Processed, "r", EditCandidate{{{"a", "b"}}}});
  quillet::test_support::expect_round_trip(
      ValidationResult{true, "d", 3, true, DialectReport{"d", "1", {"paragraph"}, 2, {{"s", "c"}}}});
  quillet::test_support::expect_round_trip(AnalysisSource{"m", "r", TextLayer::Processed});
}

TEST(DocumentReadTypes, Schemas) {
  const json::Json snapshot = json::root_schema<DocumentSnapshot>();
  EXPECT_EQ(snapshot["required"], json::Json::array({"memo", "text_layer", "markdown", "content_digest", "byte_count",
                                                     "complete", "offset", "offset_encoding", "state"}));
  EXPECT_EQ(snapshot["properties"]["next_offset"],
            (json::Json{{"type", json::Json::array({"integer", "null"})},
                        {"format", "uint"},
                        {"minimum", 0},
                        {"description", "Next UTF-8 byte offset at this memo revision; null means end of body."}}));
  EXPECT_TRUE(snapshot["$defs"].contains("MemoSnapshot"));
  EXPECT_TRUE(snapshot["$defs"].contains("TextLayer"));

  const json::Json range = json::root_schema<RangeRequest>();
  EXPECT_EQ(range["required"], json::Json::array({"memo_id", "expected_revision", "offset", "length"}));
  EXPECT_EQ(range["properties"]["text_layer"],
            (json::Json{{"$ref", "#/$defs/TextLayer"},
                        {"default", "source"},
                        {"description", "Saved memos use source. Drafts support source and processed layers."}}));
  const json::Json validate = json::root_schema<ValidateRequest>();
  EXPECT_EQ(validate["required"], json::Json::array({"memo_id", "expected_revision", "candidate"}));
  EXPECT_FALSE(validate["properties"]["text_layer"].contains("description"));

  const json::Json validation = json::root_schema<ValidationResult>();
  EXPECT_FALSE(validation.contains("additionalProperties"));
  EXPECT_EQ(validation["required"], json::Json::array({"valid", "content_digest", "byte_count", "changed"}));
  std::vector<std::string> defs;
  for (const auto& [name, value] : validation["$defs"].items()) defs.push_back(name);
  EXPECT_EQ(defs, (std::vector<std::string>{"DialectReport", "RenderedSelection"}));
  EXPECT_FALSE(validation["$defs"]["RenderedSelection"].contains("additionalProperties"));
  EXPECT_FALSE(validation["$defs"]["DialectReport"]["properties"]["content_digest"].contains("description"));
  EXPECT_EQ(json::spec_of<RenderedSelection>().identity, "application_api_types::selections::RenderedSelection");
  EXPECT_EQ(json::spec_of<DialectReport>().identity, "application_api_types::DialectReport");

  const json::Json sources = json::root_schema<AnalysisSources>();
  EXPECT_EQ(sources["anyOf"].size(), 5u);
  EXPECT_EQ(sources["description"],
            "Whole read results are accepted so the interpreter can pass a resolved fetch variable.\n"
            "The service rereads bodies from storage; supplied metadata and Markdown are not authority.");
}

TEST(AnalysisSourceReferences, EveryFormReducesToMemoReferences) {
  const std::vector<AnalysisSource> twice = {{"m", "r1"}, {"m", "r1"}};
  EXPECT_EQ(memo_references(AnalysisSources(twice)), twice);
  EXPECT_TRUE(memo_references(AnalysisSources(std::vector<AnalysisSource>{})).empty());

  DocumentSnapshot document{memo_at("d", "r4"), TextLayer::Processed, "x", "h", 1, true, std::nullopt, 0,
                            "utf8_bytes",       "persisted"};
  EXPECT_EQ(memo_references(AnalysisSources(document)),
            (std::vector<AnalysisSource>{{"d", "r4", TextLayer::Processed}}));

  const std::vector<AnalysisSource> three = {{"a", "1"}, {"b", "2"}, {"c", "3"}};
  EXPECT_EQ(memo_references(AnalysisSources(MemoPage{{memo_at("a", "1"), memo_at("b", "2"), memo_at("c", "3")}, "n"})),
            three);
  EXPECT_EQ(memo_references(AnalysisSources(SemanticSearchPage{
                {{memo_at("a", "1"), 90}, {memo_at("b", "2"), std::nullopt}, {memo_at("c", "3"), 10}}, 3, 80, {}})),
            three);
  EXPECT_TRUE(memo_references(AnalysisSources(MemoPage{})).empty());
  EXPECT_TRUE(memo_references(AnalysisSources(ProvidedInputs{{{"a", 1}}})).empty());

  // Read from JSON, each form is recognised by its shape, in order.
  EXPECT_EQ(decode_case<AnalysisSources>(R"([{"memo_id":"m","expected_revision":"r"}])").index(), 0u);
  EXPECT_EQ(
      decode_case<AnalysisSources>(std::string(R"({"items":[)") + kSnapshotText + R"(],"next_cursor":null})").index(),
      3u);
  EXPECT_EQ(
      decode_case<AnalysisSources>(R"({"items":[],"ranked_match_count":0,"candidate_limit":80,"next_cursor":null})")
          .index(),
      2u);
  EXPECT_EQ(decode_case<AnalysisSources>(R"({"inputs":{"a":[1]}})").index(), 4u);
  test_support::expect_refusals<AnalysisSources>({
      {R"({"inputs":1})", "invalid type: integer `1`, expected a map", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
