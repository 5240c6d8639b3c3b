#include "application_api_types/references/reference_requests.h"

#include <gtest/gtest.h>

#include "application_api_types/contract.h"
#include "application_api_types/descriptor_cases.h"
#include "application_api_types/normaliser_cases.h"
#include "application_api_types/references/reference_operations.h"
#include "core/json/codec_io.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

using test_support::expect_normaliser_cases;

TEST(ReferenceRequests, Resolve) {
  expect_normaliser_cases(
      &normalise_request<ReferenceRequest>,
      {
          // Whether the text is a reference is the operation's question.
          {R"({"reference":"m1"})", R"({"reference":"m1"})"},
          {R"([""])", R"({"reference":""})"},
          {R"({"reference":"[[memo:m]]","x":1})", nullptr, "unknown field `x`, expected `reference`", "x"},
          {"{}", nullptr, "missing field `reference`"},
          {"[]", nullptr, "invalid length 0, expected struct ReferenceRequest with 1 element"},
          {R"(["a","b"])", nullptr, "invalid length 2, expected fewer elements in array"},
          {R"({"reference":null})", nullptr, "invalid type: null, expected a string", "reference"},
          {"null", nullptr, "invalid type: null, expected struct ReferenceRequest"},
      });
}

TEST(ReferenceRequests, List) {
  constexpr const char* kDefaults =
      R"({"cursor":null,"direction":"outgoing","limit":50,"memo_id":"m","text_layer":"source"})";
  expect_normaliser_cases(
      &normalise_request<ReferenceListRequest>,
      {
          {R"({"memo_id":"m"})", kDefaults},
          {R"(["m","incoming","processed",10,null])",
           R"({"cursor":null,"direction":"incoming","limit":10,"memo_id":"m","text_layer":"processed"})"},
          {R"({"memo_id":"m","direction":{"incoming":null},"limit":0,"cursor":"c"})",
           R"({"cursor":"c","direction":"incoming","limit":0,"memo_id":"m","text_layer":"source"})"},
          {R"({"memo_id":"m","limit":100000})",
           R"({"cursor":null,"direction":"outgoing","limit":100000,"memo_id":"m","text_layer":"source"})"},
          {R"({"memo_id":"m","direction":"Incoming"})", nullptr,
           "unknown variant `Incoming`, expected `outgoing` or `incoming`", "direction"},
          {R"({"memo_id":"m","direction":null})", nullptr, "invalid type: null, expected string or map", "direction"},
          {R"({"memo_id":"m","direction":{}})", nullptr, "invalid value: map, expected map with a single key",
           "direction"},
          {R"({"memo_id":"m","text_layer":"draft"})", nullptr,
           "unknown variant `draft`, expected `source` or `processed`", "text_layer"},
          {R"({"memo_id":"m","limit":-5})", nullptr, "invalid value: integer `-5`, expected usize", "limit"},
          {R"({"memo_id":"m","limit":null})", nullptr, "invalid type: null, expected usize", "limit"},
          {R"({"memo_id":"m","limit":"10"})", nullptr, "invalid type: string \"10\", expected usize", "limit"},
          {R"({"memo_id":"m","memoId":"m"})", nullptr,
           "unknown field `memoId`, expected one of `memo_id`, `direction`, `text_layer`, `limit`, `cursor`", "memoId"},
          {R"(["m"])", nullptr, "invalid length 4, expected struct ReferenceListRequest with 5 elements"},
          {R"(["m","incoming","source",5])", nullptr,
           "invalid length 4, expected struct ReferenceListRequest with 5 elements"},
          {R"(["m","incoming","source",5,null,null])", nullptr, "invalid length 6, expected fewer elements in array"},
          {"[]", nullptr, "invalid length 0, expected struct ReferenceListRequest with 5 elements"},
          {"5", nullptr, "invalid type: integer `5`, expected struct ReferenceListRequest"},
      });
}

TEST(ReferenceRequests, Neighbours) {
  expect_normaliser_cases(
      &normalise_request<MemoNeighborsRequest>,
      {
          {R"({"memo_id":"m"})", R"({"cursor":null,"limit":50,"memo_id":"m"})"},
          {R"(["m",10,null])", R"({"cursor":null,"limit":10,"memo_id":"m"})"},
          {R"(["m",10])", nullptr, "invalid length 2, expected struct MemoNeighborsRequest with 3 elements"},
          {R"(["m",-1,null])", nullptr, "invalid value: integer `-1`, expected usize", "[1]"},
          {R"({"memo_id":"m","limit":2.5})", nullptr, "invalid type: floating point `2.5`, expected usize", "limit"},
          {R"({"memo_id":"m","cursor":5})", nullptr, "invalid type: integer `5`, expected a string", "cursor"},
          {R"({"memo_id":"m","direction":"outgoing"})", nullptr,
           "unknown field `direction`, expected one of `memo_id`, `limit`, `cursor`", "direction"},
          {"{}", nullptr, "missing field `memo_id`"},
      });
}

TEST(ReferenceRequests, ResultsAndSchemas) {
  ResolvedReference resolved;
  resolved.reference = "[[reminder:p@2025-01-01]]";
  resolved.target = ReminderReferenceTarget{"p", "2025-01-01"};
  resolved.memo.memo_id = "m";
  resolved.title = "t";
  resolved.kind = "reminder";
  resolved.plan = PlanSnapshot{};
  test_support::expect_round_trip(resolved);
  EXPECT_TRUE(json::to_value(ResolvedReference{})["report"].is_null());
  test_support::expect_round_trip(
      ReferencePage{MemoSnapshot{}, {ReferenceOccurrence{MemoReferenceOwner{"m", TextLayer::Processed}, "r",
                                                         "[[memo:n]]", MemoReferenceTarget{"n"}, 3, 10}},
                    "next"});
  test_support::expect_round_trip(
      MemoNeighbors{MemoSnapshot{}, FolderSnapshot{"f", "fr", "F", true, std::nullopt, 2, false},
                    {FolderChild{MemoFolderItem{"m"}, "r", "t"}}, "next"});

  const json::Json resolve = json::root_schema<ReferenceRequest>();
  EXPECT_FALSE(resolve.contains("$defs"));
  EXPECT_EQ(resolve["properties"]["reference"]["description"],
            "Complete inline reference: [[memo:ENCODED_ID]], [[agent:ENCODED_REPORT_ID]],\n"
            "or [[reminder:ENCODED_PLAN_ID@YYYY-MM-DD]]. IDs use percent-encoded UTF-8.\n"
            "Bare IDs and memo:ID URI strings are not references. A historical |title\n"
            "suffix is readable but never authoritative; new references omit it.");
  EXPECT_EQ(resolve["properties"]["reference"]["description"].get<std::string>().size(), 292u);

  const json::Json list = json::root_schema<ReferenceListRequest>();
  std::vector<std::string> defs;
  for (const auto& [name, value] : list["$defs"].items()) defs.push_back(name);
  EXPECT_EQ(defs, (std::vector<std::string>{"ReferenceDirection", "TextLayer"}));
  EXPECT_EQ(list["properties"]["direction"],
            (json::Json{{"$ref", "#/$defs/ReferenceDirection"}, {"default", "outgoing"}}));
  EXPECT_EQ(list["properties"]["limit"],
            (json::Json{{"type", "integer"}, {"format", "uint"}, {"minimum", 0}, {"default", 50}}));
  EXPECT_EQ(list["properties"]["cursor"], (json::Json{{"type", {"string", "null"}}}));
  EXPECT_EQ(list["required"], json::Json::array({"memo_id"}));
  EXPECT_FALSE(json::root_schema<MemoNeighborsRequest>().contains("$defs"));

  const json::Json result = json::root_schema<ResolvedReference>();
  EXPECT_EQ(result["required"], json::Json::array({"reference", "target", "memo", "title", "kind"}));
  EXPECT_EQ(result["properties"]["report"],
            (json::Json{{"anyOf", {{{"$ref", "#/$defs/ReportSnapshot"}}, {{"type", "null"}}}}}));
  EXPECT_FALSE(result.contains("additionalProperties"));
  EXPECT_EQ(json::root_schema<MemoNeighbors>()["required"], json::Json::array({"memo", "parent", "items"}));
  EXPECT_EQ(json::root_schema<ReferencePage>()["required"], json::Json::array({"memo", "items"}));
}

TEST(ReferenceOperations, ThreeReadsThatCiteTheMemo) {
  const std::vector<OperationDescriptor> ops = build_reference_operations();
  const auto memo = ResourceKind::Memo;
  const auto read = MemoCitationEffect::Read;
  test_support::expect_descriptor_cases(
      ops, {
               {"references.resolve", "live_reference", Effect::Read, ResultKind::Reference, memo, read, false, false,
                0, "ReferenceRequest", "ResolvedReference"},
               {"references.list", "live_memo", Effect::Read, ResultKind::ReferencePage, memo, read, false, false, 0,
                "ReferenceListRequest", "ReferencePage"},
               {"memos.neighbors", "live_memo", Effect::Read, ResultKind::MemoNeighbors, memo, read, false, false, 0,
                "MemoNeighborsRequest", "MemoNeighbors"},
           });
  const std::size_t lengths[] = {247, 245, 239};
  for (std::size_t k = 0; k < ops.size(); ++k) EXPECT_EQ(ops[k].description.size(), lengths[k]) << ops[k].id;
  EXPECT_EQ(ops[2].cli_command, "qlt memos neighbors");
  EXPECT_FALSE(ops[0].input_schema.contains("$defs"));
  EXPECT_EQ(ops[1].input_schema["properties"]["text_layer"]["default"], "source");
  EXPECT_TRUE(ops[0].output_schema["$defs"].contains("MemoSnapshot"));
}

}  // namespace
}  // namespace quillet::application_api_types
