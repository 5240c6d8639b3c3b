#include "application_api_types/memo_deletion/memo_deletion.h"

#include <gtest/gtest.h>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/descriptor_rows.h"
#include "application_api_types/shared_folders/shared_folders_request.h"
#include "core/api_args.h"
#include "core/json/codec_io.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::parse_case;

// The names of a schema's definitions, in order.
std::vector<std::string> definition_names(const json::Json& schema) {
  std::vector<std::string> names;
  for (const auto& [name, value] : schema["$defs"].items()) names.push_back(name);
  return names;
}

TEST(MemoDeletionContracts, NormalisedRequests) {
  EXPECT_EQ(test_support::normalized_text<MemoDeletePreviewRequest>(R"({"sources":[]})"), R"({"sources":[]})");
  EXPECT_EQ(test_support::normalized_text<MemoDeletePreviewRequest>(
                R"({"sources":[["m1","pipeline_records"],{"memo_id":"m2","related":{"keep":null}}]})"),
            R"({"sources":[{"memo_id":"m1","related":"pipeline_records"},{"memo_id":"m2","related":"keep"}]})");
  EXPECT_EQ(test_support::normalized_text<MemoDeleteManyRequest>(
                R"([[["m1","r1","pipeline_records_and_reports"]],"impact","k"])"),
            R"({"expected_impact_revision":"impact","idempotency_key":"k",)"
            R"("sources":[{"expected_revision":"r1","memo_id":"m1","related":"pipeline_records_and_reports"}]})");
  EXPECT_EQ(test_support::normalized_text<SharedFoldersRequest>("{}"), R"({"memo_ids":[]})");
  EXPECT_EQ(test_support::normalized_text<SharedFoldersRequest>("[]"), R"({"memo_ids":[]})");
}

TEST(MemoDeletionContracts, Refusals) {
  test_support::expect_refusals<MemoDeletePreviewRequest>({
      {R"({})", "missing field `sources`", "."},
      {R"({"sources":[{"memo_id":"m","related":"Keep"}]})",
       "unknown variant `Keep`, expected one of `keep`, `pipeline_records`, `pipeline_records_and_reports`",
       "sources[0].related"},
      {R"({"sources":[{"memo_id":"m","related":"keep","expected_revision":"r"}]})",
       "unknown field `expected_revision`, expected `memo_id` or `related`", "sources[0].expected_revision"},
      {R"({"sources":[{"memo_id":"m","related":{"keep":1}}]})", "invalid type: integer `1`, expected unit",
       "sources[0].related.keep"},
      {R"({"sources":[{"memo_id":"m","related":5}]})", "invalid type: integer `5`, expected string or map",
       "sources[0].related"},
      {R"({"sources":[["m"]]})", "invalid length 1, expected struct MemoDeleteSource with 2 elements", "sources[0]"},
      {R"({"sources":"m"})", "invalid type: string \"m\", expected a sequence", "sources"},
      {R"([])", "invalid length 0, expected struct MemoDeletePreviewRequest with 1 element", "."},
      {R"(true)", "invalid type: boolean `true`, expected struct MemoDeletePreviewRequest", "."},
  });
  test_support::expect_refusals<MemoDeleteManyRequest>({
      {R"({"sources":[],"expected_impact_revision":"i"})", "missing field `idempotency_key`", "."},
      {R"([[],"i","k",1])", "invalid length 4, expected fewer elements in array", "."},
      {R"([[],"i"])", "invalid length 2, expected struct MemoDeleteManyRequest with 3 elements", "."},
      {R"({"sources":[{"memo_id":"m","expected_revision":null,"related":"keep"}],"expected_impact_revision":"i",)"
       R"("idempotency_key":"k"})",
       "invalid type: null, expected a string", "sources[0].expected_revision"},
      {R"({"sources":[5]})", "invalid type: integer `5`, expected struct MemoDeleteSourcePrecondition", "sources[0]"},
  });
  test_support::expect_refusals<SharedFoldersRequest>({
      {R"({"memo_ids":["a"],"x":1})", "unknown field `x`, expected `memo_ids`", "x"},
      {R"(["a"])", "invalid type: string \"a\", expected a sequence", "[0]"},
      {R"("a")", "invalid type: string \"a\", expected struct SharedFoldersRequest", "."},
  });

  // A long unknown key arrives cut to 256 characters.
  auto refused = core::normalize_arguments<MemoDeletePreviewRequest>(nlohmann::json{{std::string(300, 'k'), 1}});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().details["argument_error"].get<std::string>().size(), 256u);
  EXPECT_EQ(refused.error().details["argument_path"].get<std::string>(), std::string(256, 'k'));
}

TEST(MemoDeletionContracts, Schemas) {
  const json::Json preview = json::root_schema<MemoDeletePreviewRequest>();
  EXPECT_EQ(preview["additionalProperties"], false);
  EXPECT_EQ(definition_names(preview), (std::vector<std::string>{"MemoDeleteRelated", "MemoDeleteSource"}));
  EXPECT_EQ(preview["$defs"]["MemoDeleteSource"]["properties"]["related"],
            (json::Json{{"$ref", "#/$defs/MemoDeleteRelated"}}));
  EXPECT_EQ(preview["$defs"]["MemoDeleteRelated"],
            (json::Json{{"type", "string"},
                        {"enum", json::Json::array({"keep", "pipeline_records", "pipeline_records_and_reports"})},
                        {"description", "The dispositions already used by normal/reminder/agent source deletion."}}));

  const json::Json impact = json::root_schema<MemoDeleteImpact>();
  EXPECT_FALSE(impact.contains("additionalProperties"));
  EXPECT_EQ(impact["required"].size(), 9u);
  EXPECT_FALSE(impact["$defs"]["MemoDeleteObservedSource"].contains("additionalProperties"));
  for (const char* name : {"MemoDeleteObservedSource", "MemoDeleteRelated", "MemoSnapshot", "ResourceVersion"})
    EXPECT_TRUE(impact["$defs"].contains(name)) << name;

  const json::Json many = json::root_schema<MemoDeleteManyRequest>();
  EXPECT_EQ(many["required"], json::Json::array({"sources", "expected_impact_revision", "idempotency_key"}));
  EXPECT_EQ(definition_names(many), (std::vector<std::string>{"MemoDeleteRelated", "MemoDeleteSourcePrecondition"}));
  EXPECT_EQ(many["$defs"]["MemoDeleteSourcePrecondition"]["additionalProperties"], false);

  const json::Json result = json::root_schema<MemoDeleteManyResult>();
  EXPECT_FALSE(result.contains("additionalProperties"));
  EXPECT_EQ(result["required"],
            json::Json::array({"operation_id", "affected_ids", "status", "deleted_memo_ids", "deleted_report_ids",
                               "retained_report_ids", "retained_pipeline_memo_ids", "removed_plan_ids"}));
  EXPECT_FALSE(result["properties"].contains("blocked_memo_ids"));
}

TEST(MemoDeletionContracts, RoundTrips) {
  using quillet::test_support::expect_round_trip;
  quillet::test_support::expect_names_round_trip<MemoDeleteRelated>();
  expect_round_trip(MemoDeletePreviewRequest{{{"m", MemoDeleteRelated::PipelineRecords}}});
  expect_round_trip(MemoDeleteImpact{{{MemoSnapshot{}, MemoDeleteRelated::PipelineRecordsAndReports}},
                                     "i",
                                     {{"m", "r", "memo"}},
                                     {"a"},
                                     {"b"},
                                     {"c"},
                                     {"d"},
                                     {"e"},
                                     {"f"}});
  expect_round_trip(MemoDeleteManyRequest{{{"m", "r", MemoDeleteRelated::PipelineRecords}}, "i", "k"});
  expect_round_trip(MemoDeleteManyResult{
      MutationResult{"op", {"m"}, std::nullopt, "deleted", {}, {}}, {"a"}, {"b"}, {"c"}, {"d"}, {"e"}});
  expect_round_trip(SharedFoldersRequest{{"a", "b"}});
}

TEST(MemoDeletionContracts, DescriptorsOfPreviewAndCommit) {
  const std::vector<OperationDescriptor> built = build_memo_deletion_operations();
  ASSERT_EQ(built.size(), 2u);
  const OperationDescriptor& preview = built[0];
  const OperationDescriptor& commit = built[1];
  test_support::expect_descriptor(
      preview, {"memos.delete_preview", "memos_delete_preview", "qlt memos delete-preview", "live_memos", Effect::Read,
                ResultKind::MemoDeleteImpact, ResourceKind::Memo, MemoCitationEffect::Read, false, false,
                "MemoDeletePreviewRequest", "MemoDeleteImpact"});
  test_support::expect_descriptor(
      commit, {"memos.delete_many", "memos_delete_many", "qlt memos delete-many", "live_memos", Effect::Write,
               ResultKind::Mutation, std::nullopt, MemoCitationEffect::Deleted, true, true, "MemoDeleteManyRequest",
               "MemoDeleteManyResult"});
  EXPECT_EQ(preview.description.size(), 384u);
  EXPECT_EQ(commit.description.size(), 503u);
  EXPECT_TRUE(preview.preconditions.empty());
  EXPECT_EQ(definition_names(preview.input_schema),
            (std::vector<std::string>{"MemoDeleteRelated", "MemoDeleteSource"}));
  EXPECT_EQ(commit.preconditions,
            (std::vector<ResourcePrecondition>{
                {ResourceKind::Memo, "/sources/*/memo_id", "/sources/*/expected_revision", RevisionRole::Current,
                 std::nullopt},
                {ResourceKind::Memo, "/sources/*/memo_id", "/expected_impact_revision", RevisionRole::Impact,
                 std::nullopt},
            }));

  // The descriptors carry the requests' own normalisers: a missing key is refused with the decoder's text.
  auto refused = commit.normalise(parse_case(R"({"sources":[],"expected_impact_revision":"i"})"));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().details["argument_error"], "missing field `idempotency_key`");
  EXPECT_EQ(preview.normalise(parse_case(R"({"sources":[["m1","keep"]]})")).value(),
            parse_case(R"({"sources":[{"memo_id":"m1","related":"keep"}]})"));
}

}  // namespace
}  // namespace quillet::application_api_types
