#include <gtest/gtest.h>

#include "application_api_types/contract.h"
#include "application_api_types/jobs/agent_requests.h"
#include "application_api_types/jobs/job_records.h"
#include "application_api_types/normaliser_cases.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

using test_support::expect_normaliser_cases;

TEST(JobRequests, PageRequestStateAndLimit) {
  constexpr const char* kEmpty = R"({"cursor":null,"limit":50,"report_id":null,"state":null})";
  expect_normaliser_cases(
      &normalise_request<JobPageRequest>,
      {
          {"{}", kEmpty},
          {R"({"state":null,"cursor":null})", kEmpty},
          {"[null,null,50,null]", kEmpty},
          {R"({"state":{"paused":null}})", R"({"cursor":null,"limit":50,"report_id":null,"state":"paused"})"},
          {R"({"limit":0,"report_id":"r"})", R"({"cursor":null,"limit":0,"report_id":"r","state":null})"},
          {R"({"state":"Paused"})", nullptr,
           "unknown variant `Paused`, expected one of `awaiting`, `running`, `paused`, `cancelling`, `completed`, "
           "`failed`, `interrupted`, `cancelled`, `unknown`",
           "state"},
          {R"({"state":{"paused":null,"failed":null}})", nullptr,
           "invalid value: map, expected map with a single key", "state"},
          {R"({"state":{}})", nullptr, "invalid value: map, expected map with a single key", "state"},
          {R"({"state":3})", nullptr, "invalid type: integer `3`, expected string or map", "state"},
          {R"({"limit":null})", nullptr, "invalid type: null, expected usize", "limit"},
          {R"({"limit":-1})", nullptr, "invalid value: integer `-1`, expected usize", "limit"},
          {R"({"limit":1.5})", nullptr, "invalid type: floating point `1.5`, expected usize", "limit"},
          {R"({"page":1})", nullptr, "unknown field `page`, expected one of `state`, `report_id`, `limit`, `cursor`",
           "page"},
          {"[null,null]", nullptr, "invalid length 3, expected struct JobPageRequest with 4 elements"},
          {"[null,null,5]", nullptr, "invalid length 3, expected struct JobPageRequest with 4 elements"},
          {"[null]", nullptr, "invalid length 1, expected struct JobPageRequest with 4 elements"},
          {"[]", nullptr, "invalid length 0, expected struct JobPageRequest with 4 elements"},
          {"[null,null,null,null]", nullptr, "invalid type: null, expected usize", "[2]"},
          {R"("x")", nullptr, R"(invalid type: string "x", expected struct JobPageRequest)"},
      });
}

TEST(JobRequests, OneJobAndItsControls) {
  expect_normaliser_cases(&normalise_request<JobRequest>,
                          {
                              {R"({"job_id":"j"})", R"({"job_id":"j"})"},
                              {R"(["j1"])", R"({"job_id":"j1"})"},
                              {R"({"job_id":"j","x":1})", nullptr, "unknown field `x`, expected `job_id`", "x"},
                              {"{}", nullptr, "missing field `job_id`"},
                              {"[]", nullptr, "invalid length 0, expected struct JobRequest with 1 element"},
                              {"5", nullptr, "invalid type: integer `5`, expected struct JobRequest"},
                          });
  // The canonical keys come out in name order, not in declaration order.
  const json::Json canonical =
      normalise_request<JobMutationRequest>(json::Json{{"job_id", "j"}, {"expected_revision", "r"},
                                                       {"idempotency_key", "k"}})
          .value();
  EXPECT_EQ(canonical.dump(), R"({"expected_revision":"r","idempotency_key":"k","job_id":"j"})");
  expect_normaliser_cases(
      &normalise_request<JobMutationRequest>,
      {
          {R"(["j","r","k"])", R"({"expected_revision":"r","idempotency_key":"k","job_id":"j"})"},
          {R"({"job_id":"j","expected_revision":"r","idempotency_key":"k","pinned":true})", nullptr,
           "unknown field `pinned`, expected one of `job_id`, `expected_revision`, `idempotency_key`", "pinned"},
          {R"({"job_id":"j","expected_revision":"r"})", nullptr, "missing field `idempotency_key`"},
          {R"({"job_id":"j","expected_revision":null,"idempotency_key":"k"})", nullptr,
           "invalid type: null, expected a string", "expected_revision"},
          {"true", nullptr, "invalid type: boolean `true`, expected struct JobMutationRequest"},
      });
  expect_normaliser_cases(
      &normalise_request<JobPinRequest>,
      {
          {R"({"job_id":"j","expected_revision":"r","pinned":false,"idempotency_key":"k"})",
           R"({"expected_revision":"r","idempotency_key":"k","job_id":"j","pinned":false})"},
          {R"({"job_id":"j","expected_revision":"r","idempotency_key":"k"})", nullptr, "missing field `pinned`"},
          {R"({"job_id":"j","expected_revision":"r","pinned":"yes","idempotency_key":"k"})", nullptr,
           R"(invalid type: string "yes", expected a boolean)", "pinned"},
          {R"(["j","r",true])", nullptr, "invalid length 3, expected struct JobPinRequest with 4 elements"},
      });
}

TEST(AgentRequests, RunRequestTargetsAndPausedStart) {
  constexpr const char* kPlain = R"({"idempotency_key":"k","instruction":"x","target":null})";
  constexpr const char* kPlanTarget =
      R"({"idempotency_key":"k","instruction":"x","target":{"expected_plan_revision":"pr","expected_revision":"r",)"
      R"("instance_date":null,"kind":"plan","memo_id":"m","plan_id":"p"}})";
  expect_normaliser_cases(
      &normalise_request<AgentRunRequest>,
      {
          {R"({"instruction":"x","idempotency_key":"k"})", kPlain},
          {R"({"instruction":"x","idempotency_key":"k","target":null})", kPlain},
          {R"({"instruction":"x","idempotency_key":"k","start_paused":false})", kPlain},
          {R"({"instruction":"","idempotency_key":"k","start_paused":true})",
           R"({"idempotency_key":"k","instruction":"","start_paused":true,"target":null})"},
          {R"({"instruction":"x","idempotency_key":"k","target":{"memo_id":"m","kind":"memo","expected_revision":"r"}})",
           R"({"idempotency_key":"k","instruction":"x","target":{"expected_revision":"r","kind":"memo","memo_id":"m"}})"},
          {R"({"instruction":"x","idempotency_key":"k","target":{"kind":"plan","memo_id":"m","expected_revision":"r",)"
           R"("plan_id":"p","expected_plan_revision":"pr"}})",
           kPlanTarget},
          {R"({"instruction":"x","idempotency_key":"k","target":{"kind":"plan","memo_id":"m","expected_revision":"r",)"
           R"("plan_id":"p","expected_plan_revision":"pr","instance_date":null}})",
           kPlanTarget},
          {R"({"instruction":"x","idempotency_key":"k","target":["memo","m","r"]})",
           R"({"idempotency_key":"k","instruction":"x","target":{"expected_revision":"r","kind":"memo","memo_id":"m"}})"},
          {R"({"instruction":"x","idempotency_key":"k","start_paused":null})", nullptr,
           "invalid type: null, expected a boolean", "start_paused"},
          {R"({"instruction":"x","idempotency_key":"k","target":{"kind":"memo","memo_id":"m","expected_revision":"r",)"
           R"("plan_id":"p"}})",
           nullptr, "unknown field `plan_id`, expected `memo_id` or `expected_revision`", "target"},
          {R"({"instruction":"x","idempotency_key":"k","target":{"kind":"Memo","memo_id":"m"}})", nullptr,
           "unknown variant `Memo`, expected `memo` or `plan`", "target.kind"},
          {R"({"instruction":"x","idempotency_key":"k","target":{"kind":"memo","memo_id":"m"}})", nullptr,
           "missing field `expected_revision`", "target"},
          {R"({"instruction":"x","idempotency_key":"k","target":{"memo_id":"m"}})", nullptr, "missing field `kind`",
           "target"},
          {R"({"instruction":"x","idempotency_key":"k","target":"memo"})", nullptr,
           R"(invalid type: string "memo", expected internally tagged enum AgentRunTarget)", "target"},
          {R"({"instruction":"x","idempotency_key":"k","target":["plan","m","r"]})", nullptr,
           "invalid length 2, expected struct variant AgentRunTarget::Plan with 5 elements", "target"},
          {R"({"instruction":"x","idempotency_key":"k","target":["plan","m","r","p","pr"]})", nullptr,
           "invalid length 4, expected struct variant AgentRunTarget::Plan with 5 elements", "target"},
          {R"({"instruction":"x","idempotency_key":"k","target":["Memo","m","r"]})", nullptr,
           "unknown variant `Memo`, expected `memo` or `plan`", "target[0]"},
          {R"({"instruction":"x","idempotency_key":"k","target":{"kind":5}})", nullptr,
           "invalid type: integer `5`, expected variant identifier", "target.kind"},
          {R"({"instruction":"x","idempotency_key":"k","mode":"fast"})", nullptr,
           "unknown field `mode`, expected one of `instruction`, `target`, `start_paused`, `idempotency_key`", "mode"},
          {R"({"idempotency_key":"k"})", nullptr, "missing field `instruction`"},
          {R"(["x",null,false])", nullptr, "invalid length 3, expected struct AgentRunRequest with 4 elements"},
          {"null", nullptr, "invalid type: null, expected struct AgentRunRequest"},
      });
  expect_normaliser_cases(
      &normalise_request<AgentCorrectionRequest>,
      {
          {R"({"report_id":"r","expected_revision":"v","instruction":"i","idempotency_key":"k"})",
           R"({"expected_revision":"v","idempotency_key":"k","instruction":"i","report_id":"r"})"},
          {R"({"expected_revision":"v","instruction":"i","idempotency_key":"k"})", nullptr,
           "missing field `report_id`"},
          {R"({"report_id":"r","instruction":"i","idempotency_key":"k"})", nullptr,
           "missing field `expected_revision`"},
          {R"({"report_id":"r","expected_revision":"v","instruction":"i","idempotency_key":"k","x":1})", nullptr,
           "unknown field `x`, expected one of `report_id`, `expected_revision`, `instruction`, `idempotency_key`",
           "x"},
      });
}

TEST(AgentRequests, RunRequestSchemaDescribesTheTargetUnion) {
  const json::Json schema = json::root_schema<AgentRunRequest>();
  EXPECT_EQ(schema["required"], json::Json::array({"instruction", "idempotency_key"}));
  EXPECT_EQ(schema["properties"]["start_paused"],
            (json::Json{{"type", "boolean"},
                        {"description",
                         "Queue without executing until resumed. Use when queued settings or\ncontrols must be "
                         "applied before a short instruction can finish. Defaults to false."}}));
  EXPECT_EQ(schema["properties"]["target"],
            (json::Json{{"anyOf", json::Json::array({{{"$ref", "#/$defs/AgentRunTarget"}}, {{"type", "null"}}})}}));
  const json::Json& target = schema["$defs"]["AgentRunTarget"];
  ASSERT_EQ(target["oneOf"].size(), 2u);
  EXPECT_EQ(target["oneOf"][0]["required"], json::Json::array({"kind", "memo_id", "expected_revision"}));
  EXPECT_EQ(target["oneOf"][1]["required"],
            json::Json::array({"kind", "memo_id", "expected_revision", "plan_id", "expected_plan_revision"}));
  EXPECT_EQ(target["oneOf"][1]["properties"]["kind"], (json::Json{{"type", "string"}, {"const", "plan"}}));
  EXPECT_EQ(target["oneOf"][0]["additionalProperties"], false);
  EXPECT_EQ(json::root_schema<AgentCorrectionRequest>()["required"],
            json::Json::array({"report_id", "expected_revision", "instruction", "idempotency_key"}));
}

}  // namespace
}  // namespace quillet::application_api_types
