#include <string>

#include <gtest/gtest.h>

#include "application_api_types/analysis/analysis_results.h"
#include "application_api_types/analysis/analysis_sources.h"
#include "application_api_types/contract.h"
#include "application_api_types/normaliser_cases.h"
#include "core/json/codec_io.h"
#include "core/text.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

using test_support::expect_normaliser_cases;

std::string request_with(const std::string& sources) {
  return core::concat({R"({"goal":"g","idempotency_key":"k","sources":)", sources, "}"});
}

constexpr const char* kMemo =
    R"({"memo_id":"m","revision":"r","title":"t","source":"s","lifecycle":"saved","created_at":"c","pinned":false,)"
    R"("tag_ids":[],"category_ids":[],"capabilities":{"can_edit":true,"can_create_reminder":true,)"
    R"("can_create_agent_plan":true,"can_select_text_layer":false}})";
constexpr const char* kCanonicalMemo =
    R"({"capabilities":{"can_create_agent_plan":true,"can_create_reminder":true,"can_edit":true,)"
    R"("can_select_text_layer":false},"category_ids":[],"created_at":"c","draft_destination_folder_id":null,)"
    R"("expires_at":null,"lifecycle":"saved","memo_id":"m","parent_folder_id":null,"pinned":false,"revision":"r",)"
    R"("source":"s","tag_ids":[],"title":"t"})";

TEST(AnalysisRequest, EverySourceFormAndItsCanonicalValue) {
  const std::string references = request_with(R"([{"memo_id":"m","expected_revision":"r"},["n","s","processed"]])");
  const std::string document = request_with(core::concat(
      {R"({"memo":)", kMemo,
       R"(,"text_layer":"source","markdown":"x","content_digest":"h","byte_count":1,"complete":true,)"
       R"("offset":0,"offset_encoding":"utf8_bytes","state":"persisted"})"}));
  const std::string canonical_document = request_with(core::concat(
      {R"({"byte_count":1,"complete":true,"content_digest":"h","markdown":"x","memo":)", kCanonicalMemo,
       R"(,"next_offset":null,"offset":0,"offset_encoding":"utf8_bytes","state":"persisted","text_layer":"source"})"}));
  const std::string semantic = request_with(
      core::concat({R"({"items":[{"memo":)", kMemo, R"(}],"ranked_match_count":1,"candidate_limit":80})"}));
  const std::string canonical_semantic = request_with(
      core::concat({R"({"candidate_limit":80,"items":[{"match_percent":null,"memo":)", kCanonicalMemo,
                    R"(}],"next_cursor":null,"ranked_match_count":1})"}));
  expect_normaliser_cases(
      &normalise_request<AnalysisRequest>,
      {
          {request_with("[]").c_str(), request_with("[]").c_str()},
          {references.c_str(),
           request_with(R"([{"expected_revision":"r","memo_id":"m","text_layer":"source"},)"
                        R"({"expected_revision":"s","memo_id":"n","text_layer":"processed"}])")
               .c_str()},
          {document.c_str(), canonical_document.c_str()},
          {semantic.c_str(), canonical_semantic.c_str()},
          {request_with(R"({"items":[],"next_cursor":null})").c_str(),
           request_with(R"({"items":[],"next_cursor":null})").c_str()},
          {request_with(R"({"inputs":{"b":[1,{"z":null}],"a":"x"}})").c_str(),
           request_with(R"({"inputs":{"a":"x","b":[1,{"z":null}]}})").c_str()},
          {R"({"goal":"","sources":[],"idempotency_key":""})", R"({"goal":"","idempotency_key":"","sources":[]})"},
      });
}

TEST(AnalysisRequest, FailuresInsideTheSourcesAreReportedAtThem) {
  expect_normaliser_cases(
      &normalise_request<AnalysisRequest>,
      {
          {request_with(R"([{"memo_id":"m"},{"memo_id":"m","expected_revision":"r","x":1}])").c_str(), nullptr,
           "missing field `expected_revision`", "sources"},
          {request_with(R"([{"memo_id":"m","expected_revision":"r","x":1}])").c_str(), nullptr,
           "unknown field `x`, expected one of `memo_id`, `expected_revision`, `text_layer`", "sources"},
          {request_with(R"([5])").c_str(), nullptr, "invalid type: integer `5`, expected struct AnalysisSource",
           "sources"},
          {request_with(R"({"inputs":{},"extra":1})").c_str(), nullptr, "unknown field `extra`, expected `inputs`",
           "sources"},
          {request_with(R"({"inputs":[]})").c_str(), nullptr, "invalid type: sequence, expected a map", "sources"},
          {request_with(R"("x")").c_str(), nullptr, R"(invalid type: string "x", expected struct MemoPage)", "sources"},
          {request_with("null").c_str(), nullptr, "invalid type: null, expected struct MemoPage", "sources"},
          {request_with("{}").c_str(), nullptr, "missing field `items`", "sources"},
          {R"({"goal":"g","sources":[],"idempotency_key":"k","mode":1})", nullptr,
           "unknown field `mode`, expected one of `goal`, `sources`, `idempotency_key`", "mode"},
          {R"(["g",[]])", nullptr, "invalid length 2, expected struct AnalysisRequest with 3 elements"},
      });
}

TEST(AnalysisResults, CompletedAndAcceptedForms) {
  AnalysisCompletedResult completed;
  completed.operation_id = "o";
  completed.result = json::Json{{"summary", "s"}};
  const json::Json written = json::to_value(AnalysisResult(completed));
  EXPECT_FALSE(written.contains("inputs"));
  EXPECT_EQ(written["status"], "completed");
  // Read back, each form is told by its keys; a missing inputs list reads as empty.
  EXPECT_EQ(json::decode_value<AnalysisResult>(written).value(), AnalysisResult(completed));
  const JobSubmissionResult accepted{"o", "accepted", "j", "r"};
  EXPECT_EQ(json::decode_value<AnalysisResult>(json::to_value(AnalysisResult(accepted))).value(),
            AnalysisResult(accepted));

  const json::Json schema = json::root_schema<AnalysisResult>();
  ASSERT_EQ(schema["anyOf"].size(), 2u);
  EXPECT_FALSE(schema["anyOf"][0].contains("title"));
  // The branch titles are written only by a generator set to title union members.
  EXPECT_EQ(json::root_schema<AnalysisResult>({.title_union_members = true})["anyOf"],
            json::Json::array({{{"$ref", "#/$defs/AnalysisCompletedResult"}, {"title", "Completed"}},
                               {{"$ref", "#/$defs/JobSubmissionResult"}, {"title", "Accepted"}}}));
  EXPECT_EQ(json::member_name(AnalysisResult(accepted)), "Accepted");
  const json::Json& defs = schema["$defs"];
  EXPECT_EQ(defs["AnalysisCompletedResult"]["required"],
            json::Json::array({"status", "operation_id", "coverage", "sources", "result"}));
  EXPECT_FALSE(defs["AnalysisCompletedResult"].contains("additionalProperties"));
  EXPECT_FALSE(defs["JobSubmissionResult"].contains("additionalProperties"));
  EXPECT_EQ(defs["AnalysisProvenance"]["additionalProperties"], false);
  EXPECT_EQ(defs["AnalysisInputProvenance"]["additionalProperties"], false);
  EXPECT_EQ(defs["AnalysisCompletedResult"]["properties"]["result"], true);
  EXPECT_FALSE(defs["AnalysisCompletedResult"]["properties"]["inputs"].contains("default"));
  EXPECT_EQ(json::spec_of<JobSubmissionResult>().identity, "application_api_types::jobs::JobSubmissionResult");
}

}  // namespace
}  // namespace quillet::application_api_types
