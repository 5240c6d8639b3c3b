#include "agent_task/task_records.h"

#include <gtest/gtest.h>

#include "agent_task/record_test_support.h"
#include "agent_task/task_context.h"
#include "core/json/codec_io.h"
#include "core/text.h"
#include "core/test_support/codec_check.h"

namespace quillet::agent_task {
namespace {

using core::json::to_value;


JobInputSnapshot job_input() { return JobInputSnapshot{"j", "r", "v", "m", {}, {}, {}, 1, "s"}; }
PlanBasis basis() { return PlanBasis{"f", true, std::nullopt}; }

using test_support::member_names;
using test_support::parse_json;

NextWavePlan chain_of(int links) {
  NextWavePlan head;
  for (int i = links; i > 0; --i) {
    WavePlanLine line;
    line.goal = core::concat({"g", std::to_string(i)});
    head = i == links ? NextWavePlan(line, nullptr) : NextWavePlan(line, std::make_unique<NextWavePlan>(head));
  }
  return head;
}

TEST(TaskRecords, DeclaredTypesRoundTrip) {
  quillet::test_support::expect_round_trip(FrozenPreset{7, {}, {}, {}, {}, {}, "p", "c", "h"});
  quillet::test_support::expect_round_trip(AgentRunTarget{PlanRunTarget{"m", "r", "p", "pr", "2024-05-01"}});
  quillet::test_support::expect_round_trip(PreparedTask{"1", job_input(), "d", 3, "i", "t", "x",
                                                        PreparationMethod::Compiled});
  Coverage coverage{2, {CoverageRange{1, 5}}, PreparedConsumption{job_input(), PreparationMethod::Direct,
                                                                  Json{{"r", 1}}}};
  quillet::test_support::expect_round_trip(coverage);
  Scope scope;
  scope.vars["v"] = ScopeVar{Json(1), ValueSource{AgentSource{"goal"}}, 2, InputEvidence{{}, true}, true,
                             std::map<std::string, std::string>{{"a", "b"}}};
  scope.order = {"v"};
  scope.committed_application_calls["c"] = CommittedApplicationCall{"op", "out", "id"};
  scope.produced_outputs["o"] = ProducedOutput{"v", 1};
  scope.presented_results = std::set<std::string>{};
  quillet::test_support::expect_round_trip(scope);
  quillet::test_support::expect_round_trip(CompletionReview{"done", "r", SavedMemoTotalMethod::V1});
  quillet::test_support::expect_round_trip(
      ObligationPlan{PlanBasis{"f", true, 1}, {Obligation{"o", "e"}}});
  quillet::test_support::expect_round_trip(PendingFinal{"a", "n", basis(), 4});
  quillet::test_support::expect_round_trip(RepairFinal{"a", basis(), true});
  quillet::test_support::expect_round_trip(ObjectiveIntent{"f"});
  quillet::test_support::expect_round_trip(ContractKnowledge{{{"c", "t"}}});
}

TEST(TaskRecords, MembersAreLeftOutOrNullByTheirRules) {
  struct Case {
    const char* name;
    Json value;
    const char* expected;
  };
  const Case cases[] = {
      {"plan target without instance date", to_value(AgentRunTarget{PlanRunTarget{"m", "r", "p", "pr", {}}}),
       R"({"expected_plan_revision":"pr","expected_revision":"r","instance_date":null,"kind":"plan","memo_id":"m",)"
       R"("plan_id":"p"})"},
      {"memo target", to_value(AgentRunTarget{MemoRunTarget{"m", "r"}}),
       R"({"expected_revision":"r","kind":"memo","memo_id":"m"})"},
      {"contract knowledge", to_value(ContractKnowledge{{{"name", "text"}}}), R"({"contracts":{"name":"text"}})"},
      {"progress with one range", to_value(Coverage{7, {CoverageRange{1, 2}}, {}}),
       R"({"presentation_version":7,"ranges":[[1,2]]})"},
      {"bare scope", to_value(Scope{}), R"({"next_step_index":0,"order":[],"vars":{}})"},
      {"present empty presented results", to_value(Scope{{}, {}, 0, {}, {}, {}, {}, {}, std::set<std::string>{}}),
       R"({"next_step_index":0,"order":[],"presented_results":[],"vars":{}})"},
      {"bare scope variable", to_value(ScopeVar{Json("x"), ValueSource{LiteralSource{}}, 3, {}, false, {}}),
       R"({"source":{"kind":"literal"},"value":"x","written_at":3})"},
      {"agent value source", to_value(ValueSource{AgentSource{"find"}}), R"({"goal":"find","kind":"agent"})"},
      {"tool value source", to_value(ValueSource{ToolSource{"search"}}), R"({"kind":"tool","name":"search"})"},
      {"empty memo references", to_value(MemoRefs{}),
       R"({"cited":[],"created":[],"deleted":[],"edited":[],"read":[]})"},
      {"completion review without method", to_value(CompletionReview{"open", {}, {}}),
       R"({"reason":null,"status":"open"})"},
      {"objective intent", to_value(ObjectiveIntent{"f"}),
       R"({"method":"saved_memo_total_v1","request_fingerprint":"f"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value, parse_json(c.expected)) << c.value.dump();
  }
  EXPECT_TRUE((Coverage{7, {}, {}}.empty()));  // the task context leaves such progress out
  EXPECT_TRUE(ContractKnowledge{}.empty());

  EXPECT_EQ(member_names(to_value(FrozenPreset{1, {}, {}, {}, {}, {}, "p", "c", "h"})),
            (std::vector<std::string>{"catalogue_revision", "decision", "discovery", "evidence", "hash", "id",
                                      "prompt_bundle_hash", "review", "version"}));
  EXPECT_EQ(to_value(FrozenPreset{}),
            parse_json(R"({"catalogue_revision":"","decision":"literal_inline_sources_v15",)"
                              R"("discovery":"query_v1",)"
                              R"("evidence":"bounded_bindings_v2","hash":"","id":"batch_source_workspace_v31",)"
                              R"("prompt_bundle_hash":"","review":"final_only_outcomes_v10","version":0})"));
}

// A run's target is stored in its written text too: the tag, then the members in declaration order.
TEST(TaskRecords, RunTargetsKeepTheirWrittenText) {
  struct Case {
    const char* name;
    AgentRunTarget target;
    const char* expected;
  };
  const Case cases[] = {
      {"memo target", MemoRunTarget{"m", "r"}, R"({"kind":"memo","memo_id":"m","expected_revision":"r"})"},
      {"plan target with an occurrence", PlanRunTarget{"m", "r", "p", "pr", "2024-05-01"},
       R"({"kind":"plan","memo_id":"m","expected_revision":"r","plan_id":"p","expected_plan_revision":"pr",)"
       R"("instance_date":"2024-05-01"})"},
      {"plan target without an occurrence", PlanRunTarget{"m", "r", "p", "pr", std::nullopt},
       R"({"kind":"plan","memo_id":"m","expected_revision":"r","plan_id":"p","expected_plan_revision":"pr",)"
       R"("instance_date":null})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(core::json::to_text(c.target), c.expected);
  }
}

TEST(TaskRecords, WavePlanChainsNestThroughThen) {
  const NextWavePlan chain = chain_of(3);
  const Json value = to_value(chain);
  EXPECT_EQ(value["goal"], "g1");
  EXPECT_EQ(value["then"]["goal"], "g2");
  EXPECT_EQ(value["then"]["then"]["goal"], "g3");
  EXPECT_TRUE(value["then"]["then"]["then"].is_null());
  EXPECT_EQ(member_names(value["then"]["then"]), (std::vector<std::string>{"goal", "needs", "then", "uses"}));
  quillet::test_support::expect_round_trip(chain);
  const NextWavePlan copy = chain;
  EXPECT_EQ(copy, chain);
  EXPECT_NE(copy, chain_of(2));
}

TEST(TaskRecords, TaskContextWithNothingOptionalHasTwelveMembers) {
  AgentTaskContext context;
  context.scope.value = to_value(Scope{});
  const Json value = to_value(context);
  EXPECT_EQ(member_names(value),
            (std::vector<std::string>{"committed_waves", "completed", "completion_disputes", "error", "final_answer",
                                      "history", "memo_refs", "report_id", "scope", "session_id", "state",
                                      "user_request"}));
  EXPECT_TRUE(value["error"].is_null());
  EXPECT_TRUE(value["final_answer"].is_null());
  EXPECT_EQ(value["memo_refs"], to_value(MemoRefs{}));

  context.replan_after_user_input = true;
  context.error_reason = ErrorReason::ExecutionFailed;
  context.contract_knowledge.value = to_value(ContractKnowledge{{{"c", "t"}}});
  const Json flagged = to_value(context);
  EXPECT_EQ(flagged["replan_after_user_input"], true);
  EXPECT_EQ(flagged["error_reason"], "execution_failed");
  EXPECT_EQ(flagged["contract_knowledge"], parse_json(R"({"contracts":{"c":"t"}})"));
}

}  // namespace
}  // namespace quillet::agent_task
