#include "application_api_types/selections/selection_records.h"

#include <gtest/gtest.h>

#include "application_api_types/contract.h"
#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/normaliser_cases.h"
#include "application_api_types/selections/memo_precondition.h"
#include "application_api_types/selections/selection_removal.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

using test_support::expect_normaliser_cases;

TEST(SelectionLookups, PageRequest) {
  expect_normaliser_cases(
      &normalise_request<SelectionPageRequest>,
      {
          {R"({"memo_id":"m"})", R"({"cursor":null,"limit":50,"memo_id":"m","text_layer":"source"})"},
          {R"({"memo_id":"m","limit":0,"cursor":null})",
           R"({"cursor":null,"limit":0,"memo_id":"m","text_layer":"source"})"},
          {R"(["m","processed",20,null])", R"({"cursor":null,"limit":20,"memo_id":"m","text_layer":"processed"})"},
          {R"({"memo_id":"m","page":2})", nullptr,
           "unknown field `page`, expected one of `memo_id`, `text_layer`, `limit`, `cursor`", "page"},
          {R"(["m"])", nullptr, "invalid length 3, expected struct SelectionPageRequest with 4 elements"},
          {"[]", nullptr, "invalid length 0, expected struct SelectionPageRequest with 4 elements"},
          // Members are met in key order: cursor before memo_id.
          {R"({"memo_id":1,"cursor":2})", nullptr, "invalid type: integer `2`, expected a string", "cursor"},
          {R"({"memo_id":"m","text_layer":null})", nullptr, "invalid type: null, expected string or map",
           "text_layer"},
          {R"({"memo_id":"m","limit":-1})", nullptr, "invalid value: integer `-1`, expected usize", "limit"},
          {R"("m")", nullptr, "invalid type: string \"m\", expected struct SelectionPageRequest"},
      });
}

TEST(SelectionLookups, SelectionRequest) {
  expect_normaliser_cases(
      &normalise_request<SelectionRequest>,
      {
          {R"(["m","s"])", R"({"memo_id":"m","selection_id":"s","text_layer":"source"})"},
          {"{}", nullptr, "missing field `memo_id`"},
          {R"({"memo_id":"m"})", nullptr, "missing field `selection_id`"},
          {"[]", nullptr, "invalid length 0, expected struct SelectionRequest with 3 elements"},
          {R"(["m","s","source",1])", nullptr, "invalid length 4, expected fewer elements in array"},
          {R"({"memo_id":"m","selection_id":"s","text_layer":{"processed":1}})", nullptr,
           "invalid type: integer `1`, expected unit", "text_layer.processed"},
      });
  const auto refused =
      normalise_request<SelectionRequest>(json::Json{{"memo_id", "m"}, {std::string(300, 'p'), 1}});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().details["argument_path"], std::string(256, 'p'));
}

TEST(SelectionRecords, SchemasAndRoundTrips) {
  const json::Json snapshot = json::root_schema<SelectionSnapshot>();
  EXPECT_FALSE(snapshot.contains("additionalProperties"));
  EXPECT_EQ(snapshot["required"], json::Json::array({"memo_id", "selection_id", "revision", "text_layer",
                                                     "selected_text", "source_spans", "offset_encoding", "plan_ids",
                                                     "links"}));
  EXPECT_EQ(snapshot["properties"]["messages"]["default"], json::Json::array());

  const json::Json result = json::root_schema<SelectionMutationResult>();
  EXPECT_EQ(result["description"], "Original atomic postconditions; historical receipts may omit these fields.");
  EXPECT_TRUE(result["properties"].contains("operation_id"));
  for (const char* name : {"annotation_proof", "selection", "plan", "message"})
    EXPECT_TRUE(result["properties"].contains(name)) << name;

  const SelectionSnapshot selection{"m", "s", "r", TextLayer::Processed, "text", {{1, 5}}, "utf8_bytes", "last",
                                    {CommentMessage{"c", "last", CommentAuthor::Me}}, {"p"}, {{"m2", "s2", "r2"}}};
  test_support::expect_round_trip(selection);
  test_support::expect_round_trip(SelectionPage{{selection}, "next"});
  // A record without messages reads with an empty discussion; stored receipts may lack the four results.
  const auto old = json::decode_value<SelectionSnapshot>(*json::parse(
      R"({"memo_id":"m","selection_id":"s","revision":"r","text_layer":"source","selected_text":"t",
          "source_spans":[],"offset_encoding":"utf8_bytes","plan_ids":[],"links":[]})"));
  ASSERT_TRUE(old.has_value());
  EXPECT_TRUE(old->messages.empty());
  const auto receipt = json::decode_value<SelectionMutationResult>(*json::parse(
      R"({"operation_id":"o","affected_ids":[],"status":"applied","warnings":[],"resources":[]})"));
  ASSERT_TRUE(receipt.has_value());
  EXPECT_EQ(receipt->selection, std::nullopt);
}

TEST(SelectionWriteRecords, GuardsPoliciesAndTargetTags) {
  EXPECT_EQ(json::to_value(std::vector<MemoPrecondition>{}), json::Json::array());
  EXPECT_EQ(json::to_value(std::vector<MemoPrecondition>{{"m", "r"}}),
            json::Json::array({json::Json{{"memo_id", "m"}, {"expected_revision", "r"}}}));
  const json::Json guard = json::root_schema<MemoPrecondition>();
  EXPECT_EQ(guard["additionalProperties"], false);
  EXPECT_EQ(guard["required"], json::Json::array({"memo_id", "expected_revision"}));

  test_support::expect_refusals<RelatedRemovalPolicy>({
      {R"("Remove")", "unknown variant `Remove`, expected `reject` or `remove`", "."},
      {"null", "invalid type: null, expected string or map", "."},
  });
  EXPECT_EQ(json::root_schema<RelatedRemovalPolicy>()["enum"], json::Json::array({"reject", "remove"}));
  test_support::expect_refusals<SelectionTarget>({
      {R"({"kind":null,"quote":"x"})", "invalid type: null, expected variant identifier", "kind"},
      {R"({"kind":"Exact","quote":"x"})", "unknown variant `Exact`, expected `exact` or `range`", "kind"},
      {R"({"kind":7,"start":1,"end":2})", "invalid type: integer `7`, expected variant identifier", "kind"},
  });
}

TEST(SelectionWriteRecords, MutationResultAndSnapshotPresence) {
  // Only the identity, the touched ids and the status are required; the lists then read empty.
  for (const char* text : {R"({"operation_id":"o","affected_ids":["m"],"status":"applied"})",
                           R"({"operation_id":"o","affected_ids":["m"],"status":"applied","memo":null})"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(test_support::decode_case<MutationResult>(text),
              (MutationResult{"o", {"m"}, std::nullopt, "applied", {}, {}}));
  }
  const json::Json result = json::root_schema<MutationResult>();
  EXPECT_FALSE(result.contains("additionalProperties"));
  EXPECT_EQ(result["required"], json::Json::array({"operation_id", "affected_ids", "status"}));
  EXPECT_EQ(result["properties"]["memo"],
            (json::Json{{"anyOf", json::Json::array({json::Json{{"$ref", "#/$defs/MutationMemo"}},
                                                     json::Json{{"type", "null"}}})}}));
  EXPECT_EQ(result["properties"]["warnings"]["default"], json::Json::array());
  EXPECT_EQ(result["properties"]["resources"]["default"], json::Json::array());

  test_support::expect_refusals<MutationResult>({
      {R"({"operation_id":"o","status":"applied"})", "missing field `affected_ids`", "."},
  });
  test_support::expect_refusals<SelectionSnapshot>({
      {R"({"memo_id":"m","selection_id":"s","revision":"r","text_layer":"source","selected_text":"t",
          "source_spans":[],"offset_encoding":"utf8_bytes","links":[]})",
       "missing field `plan_ids`", "."},
      {R"({"memo_id":"m","selection_id":"s","revision":"r","text_layer":"source","selected_text":"t",
          "source_spans":[{"start":-1,"end":2}],"offset_encoding":"utf8_bytes","plan_ids":[],"links":[]})",
       "invalid value: integer `-1`, expected usize", "source_spans[0].start"},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
