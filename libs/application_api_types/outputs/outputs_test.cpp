#include <gtest/gtest.h>

#include "application_api_types/contract.h"
#include "application_api_types/core_types/write_results.h"
#include "application_api_types/descriptor_cases.h"
#include "application_api_types/normaliser_cases.h"
#include "application_api_types/outputs/output_operations.h"
#include "application_api_types/outputs/output_records.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

using test_support::expect_normaliser_cases;

json::Json output_json(const char* text) { return *json::parse(text); }

TEST(OutputRequests, TextReadRequest) {
  constexpr const char* kFirstRange =
      R"({"expected_revision":"r","length":null,"offset":0,"part":"output","session_id":"s"})";
  expect_normaliser_cases(
      &normalise_request<OutputTextReadRequest>,
      {
          {R"({"session_id":"s","part":"output","expected_revision":"r"})", kFirstRange},
          {R"({"session_id":"s","part":"output","expected_revision":"r","length":null})", kFirstRange},
          {R"(["s","output","r",0,null])", kFirstRange},
          {R"({"session_id":"s","part":{"original":null},"expected_revision":"r","offset":18446744073709551615,)"
           R"("length":0})",
           R"({"expected_revision":"r","length":0,"offset":18446744073709551615,"part":"original","session_id":"s"})"},
          {R"({"session_id":"s","part":"input","expected_revision":"r"})", nullptr,
           "unknown variant `input`, expected `output` or `original`", "part"},
          {R"({"session_id":"s","part":null,"expected_revision":"r"})", nullptr,
           "invalid type: null, expected string or map", "part"},
          {R"({"session_id":"s","part":"output","expected_revision":"r","offset":-1})", nullptr,
           "invalid value: integer `-1`, expected u64", "offset"},
          {R"({"session_id":"s","part":"output","expected_revision":"r","offset":1.5})", nullptr,
           "invalid type: floating point `1.5`, expected u64", "offset"},
          {R"({"session_id":"s","part":"output","expected_revision":"r","offset":null})", nullptr,
           "invalid type: null, expected u64", "offset"},
          {R"({"session_id":"s","part":"output","expected_revision":"r","length":-1})", nullptr,
           "invalid value: integer `-1`, expected usize", "length"},
          {R"({"session_id":"s","part":"output","expected_revision":"r","memo_id":"m"})", nullptr,
           "unknown field `memo_id`, expected one of `session_id`, `part`, `expected_revision`, `offset`, `length`",
           "memo_id"},
          {R"({"session_id":"s","part":"output"})", nullptr, "missing field `expected_revision`"},
          {R"(["s","output","r"])", nullptr, "invalid length 4, expected struct OutputTextReadRequest with 5 elements"},
          {R"(["s","output","r",0])", nullptr,
           "invalid length 4, expected struct OutputTextReadRequest with 5 elements"},
          {R"(["s","output","r",0,null,1])", nullptr, "invalid length 6, expected fewer elements in array"},
          {R"("s")", nullptr, R"(invalid type: string "s", expected struct OutputTextReadRequest)"},
          {"true", nullptr, "invalid type: boolean `true`, expected struct OutputTextReadRequest"},
          {"null", nullptr, "invalid type: null, expected struct OutputTextReadRequest"},
      });
}

TEST(OutputRequests, ApplyRequest) {
  constexpr const char* kGuarded =
      R"({"expected_revision":"r","idempotency_key":"k","mode":"guarded_owner","session_id":"s"})";
  constexpr const char* kDraft =
      R"({"expected_revision":"r","idempotency_key":"k","mode":"review_draft","session_id":"s"})";
  expect_normaliser_cases(
      &normalise_request<OutputApplyRequest>,
      {
          {R"({"session_id":"s","expected_revision":"r","idempotency_key":"k"})", kGuarded},
          {R"(["s","r","guarded_owner","k"])", kGuarded},
          {R"({"session_id":"s","expected_revision":"r","mode":"review_draft","idempotency_key":"k"})", kDraft},
          {R"({"session_id":"s","expected_revision":"r","mode":{"review_draft":null},"idempotency_key":"k"})", kDraft},
          {R"({"session_id":"s","expected_revision":"r","mode":"Review_Draft","idempotency_key":"k"})", nullptr,
           "unknown variant `Review_Draft`, expected `guarded_owner` or `review_draft`", "mode"},
          {R"({"session_id":"s","expected_revision":"r","mode":null,"idempotency_key":"k"})", nullptr,
           "invalid type: null, expected string or map", "mode"},
          {R"({"session_id":"s","expected_revision":"r"})", nullptr, "missing field `idempotency_key`"},
          {R"({"session_id":"s"})", nullptr, "missing field `expected_revision`"},
          {R"({"session_id":"s","expected_revision":"r","idempotency_key":"k","memo_id":"m"})", nullptr,
           "unknown field `memo_id`, expected one of `session_id`, `expected_revision`, `mode`, `idempotency_key`",
           "memo_id"},
          {R"(["s","r"])", nullptr, "invalid length 3, expected struct OutputApplyRequest with 4 elements"},
          {R"(["s","r","guarded_owner"])", nullptr,
           "invalid length 3, expected struct OutputApplyRequest with 4 elements"},
          {R"(["s"])", nullptr, "invalid length 1, expected struct OutputApplyRequest with 4 elements"},
          {R"(["s","r","guarded_owner","k",1])", nullptr, "invalid length 5, expected fewer elements in array"},
          {"5", nullptr, "invalid type: integer `5`, expected struct OutputApplyRequest"},
      });
}

// The list request reads its state filter as an optional enumeration.
TEST(OutputRequests, ListAndGetRequests) {
  constexpr const char* kEmpty = R"({"application":null,"cursor":null,"limit":50,"memo_id":null})";
  expect_normaliser_cases(
      &normalise_request<OutputListRequest>,
      {
          {"{}", kEmpty},
          {R"({"application":null})", kEmpty},
          {R"([null,null,50,null])", kEmpty},
          {R"({"limit":0})", R"({"application":null,"cursor":null,"limit":0,"memo_id":null})"},
          {R"({"limit":10000,"memo_id":"m","application":"applied","cursor":"c"})",
           R"({"application":"applied","cursor":"c","limit":10000,"memo_id":"m"})"},
          {R"({"application":{"applied":null}})",
           R"({"application":"applied","cursor":null,"limit":50,"memo_id":null})"},
          {R"({"application":"done"})", nullptr,
           "unknown variant `done`, expected one of `pending`, `applied`, `review_draft`", "application"},
          {R"({"application":"archived"})", nullptr,
           "unknown variant `archived`, expected one of `pending`, `applied`, `review_draft`", "application"},
          {R"({"limit":-1})", nullptr, "invalid value: integer `-1`, expected usize", "limit"},
          {R"({"limit":1.5})", nullptr, "invalid type: floating point `1.5`, expected usize", "limit"},
          {R"({"state":"pending"})", nullptr,
           "unknown field `state`, expected one of `memo_id`, `application`, `limit`, `cursor`", "state"},
          {R"([null,null])", nullptr, "invalid length 3, expected struct OutputListRequest with 4 elements"},
          {R"([null,null,50])", nullptr, "invalid length 3, expected struct OutputListRequest with 4 elements"},
          {R"("m")", nullptr, R"(invalid type: string "m", expected struct OutputListRequest)"},
      });
  expect_normaliser_cases(&normalise_request<OutputRequest>,
                          {
                              {R"({"session_id":"s"})", R"({"session_id":"s"})"},
                              {R"(["s"])", R"({"session_id":"s"})"},
                              {"{}", nullptr, "missing field `session_id`"},
                              {R"({"session_id":"s","memo_id":"m"})", nullptr,
                               "unknown field `memo_id`, expected `session_id`", "memo_id"},
                              {"[]", nullptr, "invalid length 0, expected struct OutputRequest with 1 element"},
                          });
}

TEST(OutputOperations, DescriptorsInOrderWithTheirFlags) {
  const std::vector<OperationDescriptor> ops = build_output_operations();
  test_support::expect_descriptor_cases(
      ops, {
               {"outputs.list", "outputs", Effect::Read, ResultKind::ProcessingOutputPage, std::nullopt,
                MemoCitationEffect::None, false, false, 0, "OutputListRequest", "OutputPage"},
               {"outputs.get", "outputs", Effect::Read, ResultKind::ProcessingOutput, ResourceKind::ProcessingOutput,
                MemoCitationEffect::None, false, false, 0, "OutputRequest", "OutputSnapshot"},
               {"outputs.read_text", "outputs", Effect::Read, ResultKind::ProcessingText, std::nullopt,
                MemoCitationEffect::None, false, false, 0, "OutputTextReadRequest", "ProcessingTextReadResult"},
               {"outputs.apply", "outputs", Effect::Write, ResultKind::Mutation, std::nullopt,
                MemoCitationEffect::Edited, true, true, 1, "OutputApplyRequest", "MutationResult"},
           });
  EXPECT_EQ(ops[3].preconditions[0], (ResourcePrecondition{ResourceKind::ProcessingOutput, "/session_id",
                                                           "/expected_revision", RevisionRole::Current, std::nullopt}));
}

TEST(OutputOperations, Schemas) {
  const std::vector<OperationDescriptor> ops = build_output_operations();
  const json::Json& list = ops[0].input_schema;
  EXPECT_FALSE(list.contains("required"));
  EXPECT_EQ(list["additionalProperties"], false);
  EXPECT_EQ(list["properties"]["application"],
            output_json(R"({"anyOf":[{"$ref":"#/$defs/OutputApplicationState"},{"type":"null"}]})"));
  EXPECT_EQ(list["properties"]["limit"], output_json(R"({"default":50,"format":"uint","minimum":0,"type":"integer"})"));
  EXPECT_EQ(list["properties"]["memo_id"]["description"],
            "Match the original destination or resulting memo, including a removed owner.");
  EXPECT_EQ(list["$defs"], output_json(R"({"OutputApplicationState":{"enum":["pending","applied","review_draft"],)"
                                       R"("type":"string"}})"));

  const json::Json& page = ops[0].output_schema;
  EXPECT_EQ(page["title"], "OutputPage");
  EXPECT_EQ(page["required"], json::Json::array({"items"}));
  EXPECT_FALSE(page.contains("additionalProperties"));
  EXPECT_EQ(page["$defs"]["OutputListItem"]["required"],
            json::Json::array({"session_id", "completed_at", "application"}));
  EXPECT_EQ(page["$defs"].size(), 2u);

  EXPECT_EQ(ops[1].input_schema["required"], json::Json::array({"session_id"}));
  const json::Json& snapshot = ops[1].output_schema;
  EXPECT_EQ(snapshot["required"], json::Json::array({"session_id", "revision", "application", "can_apply",
                                                     "text_format", "output_text", "original_text",
                                                     "completion_status"}));
  EXPECT_EQ(snapshot["properties"]["output_text"], output_json(R"({"$ref":"#/$defs/ProcessingTextSnapshot"})"));
  EXPECT_EQ(snapshot["$defs"].size(), 3u);
  EXPECT_EQ(snapshot["$defs"]["OutputTextFormat"]["enum"], json::Json::array({"markdown", "plain_text"}));

  EXPECT_EQ(ops[2].input_schema,
            output_json(
                R"({"$defs":{"OutputTextPart":{"enum":["output","original"],"type":"string"}},)"
                R"("$schema":"https://json-schema.org/draft/2020-12/schema","additionalProperties":false,)"
                R"("properties":{"expected_revision":{"description":"For output use outputs.get /output_text/revision;)"
                R"( for original use /original_text/revision. Continue with the returned /snapshot/revision, never the)"
                R"( parent /revision.","type":"string"},)"
                R"("length":{"format":"uint","minimum":0,"type":["integer","null"]},)"
                R"("offset":{"default":0,"format":"uint64","minimum":0,"type":"integer"},)"
                R"("part":{"$ref":"#/$defs/OutputTextPart","description":"Only output and original are available here;)"
                R"( input uses processing.read_text."},"session_id":{"type":"string"}},)"
                R"("required":["session_id","part","expected_revision"],)"
                R"("title":"OutputTextReadRequest","type":"object"})"));

  const json::Json& read = ops[2].output_schema;
  EXPECT_EQ(read["title"], "ProcessingTextReadResult");
  EXPECT_FALSE(read.contains("additionalProperties"));
  EXPECT_EQ(read["required"],
            json::Json::array({"processing_id", "part", "snapshot", "offset", "text", "chunk_sha256", "complete"}));
  EXPECT_EQ(read["properties"]["next_offset"],
            output_json(R"({"format":"uint64","minimum":0,"type":["integer","null"]})"));
  EXPECT_EQ(read["$defs"],
            output_json(R"({"ProcessingTextPart":{"enum":["input","output","original"],"type":"string"},)"
                        R"("ProcessingTextSnapshot":{"properties":{"byte_count":{"format":"uint64","minimum":0,)"
                        R"("type":"integer"},"revision":{"type":"string"},"sha256":{"type":"string"}},)"
                        R"("required":["revision","byte_count","sha256"],"type":"object"}})"));

  const json::Json& apply = ops[3].input_schema;
  EXPECT_EQ(apply["title"], "OutputApplyRequest");
  EXPECT_EQ(apply["properties"]["mode"],
            output_json(R"({"$ref":"#/$defs/OutputApplyMode","default":"guarded_owner"})"));
  EXPECT_EQ(apply["required"], json::Json::array({"session_id", "expected_revision", "idempotency_key"}));
  EXPECT_EQ(apply["$defs"]["OutputApplyMode"]["enum"], json::Json::array({"guarded_owner", "review_draft"}));
  EXPECT_EQ(ops[3].output_schema["title"], "MutationResult");
}

TEST(OutputRecords, RoundTrip) {
  const ProcessingTextSnapshot text{"rev", 12, "abc"};
  test_support::expect_round_trip(OutputSnapshot{"s", "r", "m", OutputApplicationState::ReviewDraft, true,
                                                 OutputTextFormat::PlainText, text, {"o", 3, "d"}, "done", "warn"});
  test_support::expect_round_trip(ProcessingTextReadResult{"s", ProcessingTextPart::Original, text, 4, "t", "h", 9,
                                                           true});
  test_support::expect_round_trip(
      OutputPage{{{"s", "o", "m", "2026-01-01T00:00:00Z", OutputApplicationState::Applied}}, "next"});
  test_support::expect_round_trip(OutputListRequest{"m", OutputApplicationState::Applied, 7, "c"});
  test_support::expect_round_trip(OutputTextReadRequest{"s", OutputTextPart::Original, "r", 5, 10});
  test_support::expect_round_trip(OutputApplyRequest{"s", "r", OutputApplyMode::ReviewDraft, "k"});
  test_support::expect_round_trip(MutationResult{"op", {"m"}, std::nullopt, "applied", {}, {}});
  test_support::expect_names_round_trip<OutputApplicationState>();
  test_support::expect_names_round_trip<OutputApplyMode>();
  test_support::expect_names_round_trip<OutputTextPart>();
  test_support::expect_names_round_trip<OutputTextFormat>();
  test_support::expect_names_round_trip<ProcessingTextPart>();
  const json::Json end = json::to_value(ProcessingTextReadResult{});
  EXPECT_TRUE(end["next_offset"].is_null());
  EXPECT_EQ(end.size(), 8u);
}

}  // namespace
}  // namespace quillet::application_api_types
