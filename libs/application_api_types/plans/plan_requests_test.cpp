#include "application_api_types/plans/plan_requests.h"

#include <gtest/gtest.h>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/plans/plan_request.h"
#include "core/json/codec_io.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::normalized_text;

TEST(PlanRequests, NormaliseToTheirCanonicalForms) {
  struct Case {
    std::string input;
    std::string canonical;
  };
  const std::string owner = R"("owner":{"expected_revision":"r","memo_id":"m"})";
  const auto check = [](const std::vector<Case>& cases, auto normalise) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.input);
      EXPECT_EQ(normalise(c.input), c.canonical);
    }
  };
  check({{R"({"memo_id":"","plan_id":""})", R"({"memo_id":"","plan_id":""})"},
         {R"(["m","p"])", R"({"memo_id":"m","plan_id":"p"})"}},
        normalized_text<PlanRequest>);
  check({{"{}", R"({"cursor":null,"kind":null,"limit":50,"memo_id":null})"},
         {R"([null,"agent",10,null])", R"({"cursor":null,"kind":"agent","limit":10,"memo_id":null})"},
         {R"({"limit":0})", R"({"cursor":null,"kind":null,"limit":0,"memo_id":null})"}},
        normalized_text<PlanPageRequest>);
  check({{R"({"owner":["m","r"],"target":{"kind":"memo"},"kind":"reminder","custom_action_text":null,)"
          R"("due_time":null,"idempotency_key":"k"})",
          R"({"alert_minutes":[],"due_time":null,"idempotency_key":"k","kind":"reminder",)" + owner +
              R"(,"recurrence":null,"target":{"kind":"memo"}})"},
         {R"({"owner":["m","r"],"target":{"kind":"memo"},"kind":"agent","alert_minutes":[-5],)"
          R"("custom_action_text":"","idempotency_key":"k"})",
          R"({"alert_minutes":[-5],"custom_action_text":"","due_time":null,"idempotency_key":"k","kind":"agent",)" +
              owner + R"(,"recurrence":null,"target":{"kind":"memo"}})"}},
        normalized_text<PlanCreateRequest>);
  check({{R"({"owner":["m","r"],"plan_id":"p","expected_revision":"pr","idempotency_key":"k"})",
          R"({"alert_minutes":null,"custom_action_text":{"action":"keep"},"due_time":{"action":"keep"},)"
          R"("expected_revision":"pr","idempotency_key":"k","kind":null,)" +
              owner + R"(,"plan_id":"p","recurrence":{"action":"keep"}})"}},
        normalized_text<PlanUpdateRequest>);
  check({{R"([["m","r"],"p","pr","k"])",
          R"({"expected_revision":"pr","idempotency_key":"k",)" + owner + R"(,"plan_id":"p"})"}},
        normalized_text<PlanMutationRequest>);
  check({{R"({"memo_id":"m","plan_id":"p","expected_revision":"pr","start_date":"2025-1-1","end_date":"2024-01-01"})",
          R"({"cursor":null,"end_date":"2024-01-01","expected_revision":"pr","limit":50,"memo_id":"m","plan_id":"p",)"
          R"("start_date":"2025-1-1"})"},
         {R"(["m","p","pr","a","b",500,null])",
          R"({"cursor":null,"end_date":"b","expected_revision":"pr","limit":500,"memo_id":"m","plan_id":"p",)"
          R"("start_date":"a"})"}},
        normalized_text<PlanOccurrencesRequest>);
  check({{R"([["m","r"],"p","pr","2025-01-01","k"])",
          R"({"expected_revision":"pr","idempotency_key":"k","instance_date":"2025-01-01",)" + owner +
              R"(,"plan_id":"p"})"}},
        normalized_text<PlanCompletionRequest>);
}

TEST(PlanRequests, Refusals) {
  test_support::expect_refusals<PlanRequest>({
      {R"({"memo_id":"m","plan_id":"p","revision":"r"})", "unknown field `revision`, expected `memo_id` or `plan_id`",
       "revision"},
      {R"({"memo_id":"m"})", "missing field `plan_id`", "."},
      {R"({})", "missing field `memo_id`", "."},
      {R"({"memo_id":"m","plan_id":5})", "invalid type: integer `5`, expected a string", "plan_id"},
      {R"(["m"])", "invalid length 1, expected struct PlanRequest with 2 elements", "."},
      {R"(["m","p","x"])", "invalid length 3, expected fewer elements in array", "."},
  });
  test_support::expect_refusals<PlanPageRequest>({
      {R"({"limit":null})", "invalid type: null, expected usize", "limit"},
      {R"({"limit":-1})", "invalid value: integer `-1`, expected usize", "limit"},
      {R"({"limit":2.5})", "invalid type: floating point `2.5`, expected usize", "limit"},
      {R"({"query":"x"})", "unknown field `query`, expected one of `memo_id`, `kind`, `limit`, `cursor`", "query"},
      {R"([null,"agent",10])", "invalid length 3, expected struct PlanPageRequest with 4 elements", "."},
      {R"([null,"agent",10,null,1])", "invalid length 5, expected fewer elements in array", "."},
      {R"("x")", "invalid type: string \"x\", expected struct PlanPageRequest", "."},
  });
  const std::string create = R"({"owner":["m","r"],"target":{"kind":"memo"},"kind":"reminder","idempotency_key":"k",)";
  test_support::expect_refusals<PlanCreateRequest>({
      {create + R"("alert_minutes":null})", "invalid type: null, expected a sequence", "alert_minutes"},
      {create + R"("target":{"kind":"selection"}})", "missing field `selection_id`", "target"},
      {create + R"("due_time":{"kind":"instant"}})", "missing field `rfc3339`", "due_time"},
      {create + R"("recurrence":{"recurrence_type":"daily","interval_value":"2"}})",
       "invalid type: string \"2\", expected i32", "recurrence.interval_value"},
  });
  const std::string update = R"({"owner":["m","r"],"plan_id":"p","expected_revision":"pr","idempotency_key":"k",)";
  test_support::expect_refusals<PlanUpdateRequest>({
      {update + R"("due_time":null})", "invalid type: null, expected internally tagged enum FieldUpdate", "due_time"},
      {update + R"("recurrence":{"action":"set","value":{"recurrence_type":"sometimes"}}})",
       "unknown variant `sometimes`, expected one of `daily`, `weekly`, `monthly`, `yearly`, `custom`", "recurrence"},
  });
  test_support::expect_refusals<PlanMutationRequest>({
      {R"({"owner":["m","r"],"plan_id":"p","expected_revision":"pr","idempotency_key":"k","kind":"agent"})",
       "unknown field `kind`, expected one of `owner`, `plan_id`, `expected_revision`, `idempotency_key`", "kind"},
      {R"({"owner":{"memo_id":"m"},"plan_id":"p","expected_revision":"pr","idempotency_key":"k"})",
       "missing field `expected_revision`", "owner"},
      {R"({"owner":{"memo_id":5,"expected_revision":"r"},"plan_id":"p","expected_revision":"pr",)"
       R"("idempotency_key":"k"})",
       "invalid type: integer `5`, expected a string", "owner.memo_id"},
      {R"(null)", "invalid type: null, expected struct PlanMutationRequest", "."},
  });
  test_support::expect_refusals<PlanOccurrencesRequest>({
      {R"(["m","p","pr","a","b",50])", "invalid length 6, expected struct PlanOccurrencesRequest with 7 elements", "."},
      {R"({"memo_id":"m","plan_id":"p","expected_revision":"pr","start_date":"a","end_date":"b","limit":"5"})",
       "invalid type: string \"5\", expected usize", "limit"},
  });
}

TEST(PlanRequests, Schemas) {
  const json::Json page_request = json::root_schema<PlanPageRequest>();
  EXPECT_FALSE(page_request.contains("required"));
  EXPECT_EQ(page_request["properties"]["limit"],
            (json::Json{{"type", "integer"}, {"format", "uint"}, {"minimum", 0}, {"default", 50}}));
  EXPECT_EQ(page_request["properties"]["kind"],
            (json::Json{{"anyOf", {{{"$ref", "#/$defs/PlanKind"}}, {{"type", "null"}}}}}));

  const json::Json create = json::root_schema<PlanCreateRequest>();
  EXPECT_EQ(create["required"], json::Json::array({"owner", "target", "kind", "idempotency_key"}));
  EXPECT_EQ(create["properties"]["custom_action_text"]["description"],
            "Optional instruction committed with an agent plan; omission uses its target text.");
  EXPECT_EQ(create["properties"]["owner"], (json::Json{{"$ref", "#/$defs/MemoPrecondition"}}));

  const json::Json update = json::root_schema<PlanUpdateRequest>();
  EXPECT_EQ(update["required"], json::Json::array({"owner", "plan_id", "expected_revision", "idempotency_key"}));
  EXPECT_EQ(update["properties"]["due_time"]["$ref"], "#/$defs/FieldUpdate");
  EXPECT_EQ(update["properties"]["recurrence"]["$ref"], "#/$defs/FieldUpdate2");
  EXPECT_EQ(update["properties"]["custom_action_text"],
            (json::Json{{"$ref", "#/$defs/FieldUpdate3"}, {"default", {{"action", "keep"}}}}));
  EXPECT_EQ(update["properties"]["alert_minutes"],
            (json::Json{{"type", {"array", "null"}}, {"items", {{"type", "integer"}, {"format", "int32"}}}}));

  const json::Json result = json::root_schema<PlanMutationResult>();
  EXPECT_EQ(result["required"], json::Json::array({"operation_id", "affected_ids", "status"}));
  EXPECT_FALSE(result.contains("additionalProperties"));
  EXPECT_EQ(result["description"],
            "The plan state committed by this operation, stored with its original receipt.\nHistorical receipts can "
            "omit it; replay must never substitute a later state.");
  EXPECT_EQ(result["properties"]["plan"],
            (json::Json{{"anyOf", {{{"$ref", "#/$defs/PlanSnapshot"}}, {{"type", "null"}}}}}));

  const json::Json occurrences_request = json::root_schema<PlanOccurrencesRequest>();
  EXPECT_EQ(occurrences_request["required"],
            json::Json::array({"memo_id", "plan_id", "expected_revision", "start_date", "end_date"}));
  EXPECT_FALSE(occurrences_request.contains("$defs"));
  const json::Json occurrences = json::root_schema<PlanOccurrences>();
  EXPECT_EQ(occurrences["required"], json::Json::array({"plan", "items"}));
  EXPECT_EQ(occurrences["$defs"]["PlanOccurrence"]["required"], json::Json::array({"plan_id", "instance_date"}));
}

TEST(PlanRequests, ResultsKeepEveryKey) {
  EXPECT_EQ(json::to_value(PlanOccurrence{"p", "2025-01-01", std::nullopt}).dump(),
            R"({"completed_at":null,"instance_date":"2025-01-01","plan_id":"p"})");
  const MutationResult receipt{"op", {"p"}, std::nullopt, "committed", {}, {}};
  EXPECT_EQ(
      json::to_value(PlanMutationResult{receipt, std::nullopt, std::nullopt}).dump(),
      R"({"affected_ids":["p"],"memo":null,"operation_id":"op","resources":[],"status":"committed","warnings":[]})");
  PlanSnapshot plan;
  plan.plan_id = "p";
  quillet::test_support::expect_round_trip(PlanMutationResult{receipt, plan, std::nullopt});
  quillet::test_support::expect_round_trip(
      PlanOccurrences{plan, {{"p", "2025-01-01", "2025-01-01T08:00:00Z"}, {"p", "2025-01-02", {}}}, "next"});
  quillet::test_support::expect_round_trip(PlanPage{{plan}, "c"});
}

}  // namespace
}  // namespace quillet::application_api_types
