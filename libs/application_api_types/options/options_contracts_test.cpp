#include "application_api_types/options/options_contracts.h"

#include <gtest/gtest.h>

#include "application_api_types/descriptor_cases.h"
#include "application_api_types/contract.h"
#include "application_api_types/normaliser_cases.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

using test_support::expect_normaliser_cases;

constexpr const char* kEmptyPatch =
    R"({"all_disabled":null,"source_language":{"action":"keep"},"style":null,"target_language":null,)"
    R"("use_style":null,"use_subtitles":null,"use_translate":null})";

TEST(OptionsRequests, MemoOptionsUpdateAndPatch) {
  const std::string canonical_minimal =
      std::string(R"({"custom_action_text":{"action":"keep"},"idempotency_key":"k",)") +
      R"("owner":{"expected_revision":"r","memo_id":"m"},"processing":)" + kEmptyPatch + "}";
  const std::string canonical_set =
      R"({"custom_action_text":{"action":"set","value":"Summarise"},"idempotency_key":"k",)"
      R"("owner":{"expected_revision":"r","memo_id":"m"},"processing":{"all_disabled":null,)"
      R"("source_language":{"action":"clear"},"style":"any style","target_language":"","use_style":false,)"
      R"("use_subtitles":null,"use_translate":null}})";
  expect_normaliser_cases(
      &normalise_request<MemoOptionsUpdateRequest>,
      {
          {R"({"owner":{"memo_id":"m","expected_revision":"r"},"idempotency_key":"k"})", canonical_minimal.c_str()},
          {R"({"owner":["m","r"],"idempotency_key":"k","processing":{"use_style":null}})", canonical_minimal.c_str()},
          {R"([["m","r"],[null,null,null,null,null,null],{"action":"keep"},"k"])", canonical_minimal.c_str()},
          {R"({"owner":["m","r"],"idempotency_key":"k","custom_action_text":{"action":"set","value":"Summarise"},
              "processing":{"use_style":false,"style":"any style","target_language":"",
                            "source_language":{"action":"clear"}}})",
           canonical_set.c_str()},
          {R"({"owner":["m","r"],"idempotency_key":"k","memo_id":"m"})", nullptr,
           "unknown field `memo_id`, expected one of `owner`, `processing`, `custom_action_text`, `idempotency_key`",
           "memo_id"},
          {R"({"owner":["m","r"],"idempotency_key":"k","processing":null})", nullptr,
           "invalid type: null, expected struct ProcessingOptionsPatch", "processing"},
          {R"({"owner":["m","r"],"idempotency_key":"k","custom_action_text":null})", nullptr,
           "invalid type: null, expected internally tagged enum FieldUpdate", "custom_action_text"},
          {R"({"owner":["m","r"],"idempotency_key":"k","custom_action_text":{"action":"replace"}})", nullptr,
           "unknown variant `replace`, expected one of `keep`, `clear`, `set`", "custom_action_text.action"},
          {R"({"owner":["m","r"],"idempotency_key":"k","processing":{"source_language":null}})", nullptr,
           "invalid type: null, expected internally tagged enum FieldUpdate", "processing.source_language"},
          {R"({"owner":["m","r"],"idempotency_key":"k","processing":{"useStyle":true}})", nullptr,
           "unknown field `useStyle`, expected one of `use_style`, `use_translate`, `use_subtitles`, `all_disabled`, "
           "`style`, `target_language`, `source_language`",
           "processing.useStyle"},
          {R"({"owner":["m","r"],"idempotency_key":"k","processing":{"use_translate":"yes"}})", nullptr,
           R"(invalid type: string "yes", expected a boolean)", "processing.use_translate"},
          {R"({"owner":["m","r"],"idempotency_key":"k","processing":[null,null,null,null,null]})", nullptr,
           "invalid length 5, expected struct ProcessingOptionsPatch with 7 elements", "processing"},
          // Both defaulted positions may be left out; the key's may not.
          {R"([["m","r"],[null,null,null,null,null,null]])", nullptr,
           "invalid length 3, expected struct MemoOptionsUpdateRequest with 4 elements"},
          {R"("m")", nullptr, R"(invalid type: string "m", expected struct MemoOptionsUpdateRequest)"},
      });
}

TEST(OptionsRequests, PlanOptionsUpdateAndActiveRequests) {
  expect_normaliser_cases(
      &normalise_request<PlanOptionsUpdateRequest>,
      {
          {R"({"owner":["m","r"],"plan_id":"p","expected_revision":"o","custom_action_text":{"action":"clear"},
              "idempotency_key":"k"})",
           R"({"custom_action_text":{"action":"clear"},"expected_revision":"o","idempotency_key":"k",
               "owner":{"expected_revision":"r","memo_id":"m"},"plan_id":"p"})"},
          {R"({"owner":["m","r"],"plan_id":"p","expected_revision":"o","idempotency_key":"k"})", nullptr,
           "missing field `custom_action_text`"},
          {R"({"owner":["m","r"],"plan_id":"p","custom_action_text":{"action":"keep"},"idempotency_key":"k"})",
           nullptr, "missing field `expected_revision`"},
          {"null", nullptr, "invalid type: null, expected struct PlanOptionsUpdateRequest"},
      });
  expect_normaliser_cases(
      &normalise_request<AgentActiveRequest>,
      {
          {R"([["m","r"],"p","pr",true,"k"])",
           R"({"active":true,"expected_revision":"pr","idempotency_key":"k",
               "owner":{"expected_revision":"r","memo_id":"m"},"plan_id":"p"})"},
          {R"({"owner":["m","r"],"plan_id":"p","expected_revision":"pr","active":"true","idempotency_key":"k"})",
           nullptr, R"(invalid type: string "true", expected a boolean)", "active"},
          {R"([["m","r"],"p","pr",true,"k",1])", nullptr, "invalid length 6, expected fewer elements in array"},
          {"7", nullptr, "invalid type: integer `7`, expected struct AgentActiveRequest"},
      });
}

TEST(OptionsOperations, Descriptors) {
  const std::vector<OperationDescriptor> ops = build_options_operations();
  test_support::expect_descriptor_cases(
      ops,
      {
          {"memo_options.get", "memo_options", Effect::Read, ResultKind::MemoOptions, ResourceKind::Memo,
           MemoCitationEffect::None, false, false, 0, "MemoRequest", "MemoOptions"},
          {"memo_options.update", "memo_options", Effect::Write, ResultKind::Mutation, std::nullopt,
           MemoCitationEffect::Edited, true, true, 1, "MemoOptionsUpdateRequest", "MutationResult"},
          {"plan_options.get", "plan_options", Effect::Read, ResultKind::PlanOptions, ResourceKind::Plan,
           MemoCitationEffect::None, false, false, 0, "PlanRequest", "PlanOptions"},
          {"plan_options.update", "plan_options", Effect::Write, ResultKind::Mutation, std::nullopt,
           MemoCitationEffect::Edited, true, true, 2, "PlanOptionsUpdateRequest", "MutationResult"},
          {"agents.set_active", "agent_activity", Effect::Write, ResultKind::Mutation, std::nullopt,
           MemoCitationEffect::Edited, true, true, 2, "AgentActiveRequest", "MutationResult"},
      });
  for (const OperationDescriptor& d : ops) EXPECT_FALSE(d.output_schema.contains("additionalProperties")) << d.id;
  EXPECT_EQ(ops[3].preconditions[1].revision_role, RevisionRole::Options);
  EXPECT_EQ(ops[4].preconditions[1].revision_role, RevisionRole::Current);
  EXPECT_EQ(ops[3].preconditions[1].owner_path, "/owner/memo_id");

  const json::Json& update_in = ops[1].input_schema;
  EXPECT_EQ(update_in["required"], json::Json::array({"owner", "idempotency_key"}));
  EXPECT_EQ(update_in["properties"]["processing"],
            json::Json({{"$ref", "#/$defs/ProcessingOptionsPatch"}, {"default", *json::parse(kEmptyPatch)}}));
  EXPECT_EQ(update_in["properties"]["custom_action_text"],
            json::Json({{"$ref", "#/$defs/FieldUpdate"}, {"default", {{"action", "keep"}}}}));
  const json::Json& patch = update_in["$defs"]["ProcessingOptionsPatch"];
  EXPECT_EQ(patch["additionalProperties"], false);
  EXPECT_FALSE(patch.contains("required"));
  EXPECT_EQ(patch["properties"]["style"],
            json::Json({{"anyOf", {{{"$ref", "#/$defs/ProcessingStyle"}}, {{"type", "null"}}}},
                        {"description", "Omit to retain the style; disabling use_style does not clear this choice."}}));
  EXPECT_EQ(patch["properties"]["use_style"], json::Json({{"type", {"boolean", "null"}}}));
  EXPECT_EQ(update_in["$defs"].size(), 4u);
  for (const char* name : {"MemoPrecondition", "ProcessingOptionsPatch", "ProcessingStyle", "FieldUpdate"}) {
    EXPECT_TRUE(update_in["$defs"].contains(name)) << name;
  }
  EXPECT_EQ(ops[0].output_schema["required"],
            json::Json::array({"memo_id", "revision", "processing", "custom_action_text"}));
  EXPECT_EQ(ops[0].output_schema["$defs"].size(), 2u);
  EXPECT_EQ(ops[2].output_schema["required"].size(), 7u);
  EXPECT_EQ(ops[2].output_schema["$defs"]["PlanTarget"]["oneOf"][1]["required"],
            json::Json::array({"kind", "selection_id"}));
  EXPECT_EQ(ops[3].input_schema["required"],
            json::Json::array({"owner", "plan_id", "expected_revision", "custom_action_text", "idempotency_key"}));
  EXPECT_EQ(ops[3].input_schema["$defs"].size(), 2u);
  EXPECT_EQ(ops[4].input_schema["$defs"].size(), 1u);
  EXPECT_EQ(ops[1].output_schema["required"], json::Json::array({"operation_id", "affected_ids", "status"}));
}

TEST(OptionsResults, RoundTrips) {
  test_support::expect_round_trip(
      MemoOptions{"m", "r", ProcessingOptions{true, true, false, true, {"concise"}, "de", std::nullopt}, "act"});
  test_support::expect_round_trip(PlanOptions{"p", "o", "m", "mr", SelectionPlanTarget{"s"}, "act", "memo"});
  test_support::expect_round_trip(MemoOptionsUpdateRequest{
      {"m", "r"}, {true, false, std::nullopt, true, ProcessingStyleName{"professional"}, "", SetFieldUpdate{"en"}},
      ClearFieldUpdate{}, "k"});
}

}  // namespace
}  // namespace quillet::application_api_types
