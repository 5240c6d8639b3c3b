// A completed corpus analysis with its provenance, and the summary of captured text, read from JSON values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application_api_types/analysis/analysis_results.h"
#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/request_context/captured_context.h"
#include "core/json/codec_io.h"
#include "core/text.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

constexpr const char* kSource =
    R"({"memo_id":"m","revision":"r","title":"T","text_layer":"processed","content_digest":"d","byte_count":4})";

std::string completed_with(const std::string& more) {
  return core::concat({R"({"status":"completed","operation_id":"o","coverage":"c","sources":[)", kSource, "]",
                       more.empty() ? "" : ",", more, "}"});
}

TEST(AnalysisCompletedResultCodec, AcceptedForms) {
  const AnalysisCompletedResult bare = test_support::decode_case<AnalysisCompletedResult>(completed_with(
      R"("result":null)"));
  EXPECT_TRUE(bare.inputs.empty());
  EXPECT_TRUE(bare.result.is_null());
  EXPECT_EQ(bare.sources,
            (std::vector<AnalysisProvenance>{AnalysisProvenance{"m", "r", "T", TextLayer::Processed, "d", 4}}));
  // An unknown key is skipped whatever its value.
  EXPECT_EQ(test_support::decode_case<AnalysisCompletedResult>(completed_with(R"("notes":{"x":[1]},"result":null)")),
            bare);
  EXPECT_EQ(test_support::decode_case<AnalysisCompletedResult>(
                R"({"status":{"completed":null},"operation_id":"o","coverage":"c","sources":[)" +
                std::string(kSource) + R"(],"inputs":[],"result":null})"),
            bare);
  const AnalysisCompletedResult with_inputs = test_support::decode_case<AnalysisCompletedResult>(
      R"(["completed","o","c",[],[["n","d",2],{"name":"n","content_digest":"d","byte_count":2}],{"k":[1,2]}])");
  EXPECT_EQ(with_inputs.inputs, (std::vector<AnalysisInputProvenance>{{"n", "d", 2}, {"n", "d", 2}}));
  EXPECT_TRUE(json::json_equal(with_inputs.result, test_support::parse_case(R"({"k":[1,2]})")));
  EXPECT_EQ(test_support::decode_case<CapturedTextSummary>(R"([12,"ab"])"), (CapturedTextSummary{12, "ab"}));
  EXPECT_EQ(test_support::decode_case<std::optional<CapturedTextSummary>>("null"), std::nullopt);
}

TEST(AnalysisCompletedResultCodec, Refusals) {
  test_support::expect_refusals<AnalysisCompletedResult>({
      {completed_with(""), "missing field `result`", "."},
      {R"({"status":"done","operation_id":"o","coverage":"c","sources":[],"result":null})",
       "unknown variant `done`, expected `completed`", "status"},
      {R"({"status":"completed","operation_id":"o","coverage":"c","sources":{},"result":null})",
       "invalid type: map, expected a sequence", "sources"},
      {R"({"status":"completed","operation_id":"o","coverage":"c","result":null})", "missing field `sources`", "."},
      {R"({"status":"completed","operation_id":"o","coverage":"c","sources":["m"],"result":null})",
       "invalid type: string \"m\", expected struct AnalysisProvenance", "sources[0]"},
      {R"({"status":"completed","operation_id":"o","coverage":"c","sources":[["m","r","T","draft","d",4]],)"
       R"("result":null})",
       "unknown variant `draft`, expected `source` or `processed`", "sources[0][3]"},
      {R"({"status":"completed","operation_id":"o","coverage":"c","sources":[["m","r","T","source","d",-1]],)"
       R"("result":null})",
       "invalid value: integer `-1`, expected usize", "sources[0][5]"},
      {R"({"status":"completed","operation_id":"o","coverage":"c","sources":[["m","r","T","source","d"]],)"
       R"("result":null})",
       "invalid length 5, expected struct AnalysisProvenance with 6 elements", "sources[0]"},
      {R"({"status":"completed","operation_id":"o","coverage":"c","sources":[{"memo_id":"m","extra":1}],)"
       R"("result":null})",
       "unknown field `extra`, expected one of `memo_id`, `revision`, `title`, `text_layer`, `content_digest`, "
       "`byte_count`",
       "sources[0].extra"},
      {R"({"status":"completed","operation_id":"o","coverage":"c","sources":[],"inputs":[{"content_digest":"d",)"
       R"("byte_count":1}],"result":null})",
       "missing field `name`", "inputs[0]"},
      {R"({"status":"completed","operation_id":"o","coverage":"c","sources":[],"inputs":[5],"result":null})",
       "invalid type: integer `5`, expected struct AnalysisInputProvenance", "inputs[0]"},
      {R"(["completed","o","c",[]])",
       "invalid length 5, expected struct AnalysisCompletedResult with 6 elements", "."},
      {R"(["completed","o","c",[],[]])",
       "invalid length 5, expected struct AnalysisCompletedResult with 6 elements", "."},
      {R"(["completed","o"])", "invalid length 2, expected struct AnalysisCompletedResult with 6 elements", "."},
      {R"(["completed","o","c",[],[],null,1])", "invalid length 7, expected fewer elements in array", "."},
      {R"("completed")", "invalid type: string \"completed\", expected struct AnalysisCompletedResult", "."},
  });
  test_support::expect_refusals<std::optional<CapturedTextSummary>>({
      {R"([12])", "invalid length 1, expected struct CapturedTextSummary with 2 elements", "."},
      {R"([12,"ab",3])", "invalid length 3, expected fewer elements in array", "."},
      {R"({"sha256":"ab"})", "missing field `byte_count`", "."},
      {R"({"byte_count":1,"sha256":"ab","x":1})", "unknown field `x`, expected `byte_count` or `sha256`", "x"},
      {R"("ab")", "invalid type: string \"ab\", expected struct CapturedTextSummary", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
