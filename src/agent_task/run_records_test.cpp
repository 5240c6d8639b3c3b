#include "agent_task/run_records.h"

#include <gtest/gtest.h>

#include "agent_task/record_test_support.h"
#include "core/json/codec_io.h"
#include "core/test_support/codec_check.h"

namespace quillet::agent_task {
namespace {

using core::json::to_value;

using test_support::member_names;
using test_support::parse_json;

StepRecord bare_step() {
  StepRecord step;
  step.index = 3;
  step.kind = AgentStep{};
  // Moved in whole: GCC 12 at -O3 misreads assigning the literal here as an oversized copy.
  step.goal = std::string("g");
  return step;
}

TEST(RunRecords, DeclaredTypesRoundTrip) {
  Expr nested{FormatExpr{"{a}", {Expr{VariableExpr{"x"}}}, {{"n", Expr{SliceExpr{"v", 1, 4}}}}}};
  quillet::test_support::expect_round_trip(
      Expr{BoundJsonExpr{parse_json(R"({"t":[1]})"), {{"b", nested}, {"p", Expr{ExactPathExpr{"v", "/a"}}}}}});
  StepRecord step = bare_step();
  step.runtime_preparation = true;
  step.kind = ToolStep{"search"};
  step.result_raw = Json("raw");
  step.llm_calls = {LlmCallTrace{"planner", "p", "r", std::vector<std::string>{"t"}, "m", 12}};
  step.env.completed = {"a"};
  step.env.last_error = "e";
  step.waves_plan = {WavePlanLine{"o", "op", {{"a", Expr{LiteralExpr{Json(1)}}}}, "g", {"x"}, "u"}};
  step.verification = SavedMemoTotalMethod::V1;
  quillet::test_support::expect_round_trip(step);
  WaveCheckpoint checkpoint{1, "k", 2, {InputBinding{"v", "/p", 3}}, {{InputBinding{"w", "", 1}}, true}, {{"a", "b"}},
                            {"r"}, true, {FutureInput{"v", "p"}}, {{"g", 4}}};
  quillet::test_support::expect_round_trip(checkpoint);
  MutationObservation observation{5, std::map<std::string, std::string>{{"a", "b"}}, true, std::set<std::string>{"z", "a"}};
  quillet::test_support::expect_round_trip(observation);
  quillet::test_support::expect_round_trip(
      PreparedCall{"tool", "out", Json{{"a", 1}}, PreparedCallRequest{"i", "s"}, InputEvidence{{}, true}});
  AppContextSnapshot snapshot{AppContextState::Ambiguous, ViewSummary{"s", "v", "l", "r", Screen::AgentSchedule},
                              VisibleDocumentContext{"d", "m", "id", TextLayer::Processed, "t", 9, true,
                                                     VisibleDocumentSource::Rendered, true, true, "b", false, true},
                              {ViewSummary{}},
                              ContextSavedMetadata{"m", "r", "t", 1, true, ContextLabels{{"a"}, {"b"}},
                                                   ContextFolder{"p", std::nullopt}}};
  quillet::test_support::expect_round_trip(RequestContextSnapshot{"j", "r", "c", snapshot, CapturedTextSummary{1, "s"},
                                                                  std::nullopt});
  quillet::test_support::expect_round_trip(JobInputSnapshot{"j", "r", "v", "m", "mr", "p", "pr", 7, "s"});
  quillet::test_support::expect_round_trip(
      CitationGroup{"why", CitationKind::Deleted, {MemoRef{"m", "t", MemoRefKind::MemoAssignedToAi, "c", "r"}}});
  quillet::test_support::expect_round_trip(PlanBasis{"f", true, 4});
  quillet::test_support::expect_names_round_trip<Screen>();
  quillet::test_support::expect_names_round_trip<MemoRefKind>();
  quillet::test_support::expect_names_round_trip<CitationKind>();
  quillet::test_support::expect_names_round_trip<AppContextState>();
}

TEST(RunRecords, MembersAreLeftOutOrNullByTheirRules) {
  struct Case {
    const char* name;
    Json value;
    const char* expected;
  };
  const Case cases[] = {
      {"bare step record", to_value(bare_step()),
       R"({"args":null,"env":{"completed_len":0,"last_error":null,"scope":{},"scope_sources":{}},"error":null,)"
       R"("goal":"g","index":3,"kind":{"kind":"agent"},"llm_calls":[],"out":"","purpose":"","result_full":null,)"
       R"("result_preview":"","scope_added":[]})"},
      {"tool step kind", to_value(StepRecordKind{ToolStep{"search"}}), R"({"kind":"tool","tool":"search"})"},
      {"memo reference without content and reason", to_value(MemoRef{"m", "t", MemoRefKind::MemoWithDueDate, "", ""}),
       R"({"id":"m","kind":"memo_with_due_date","title":"t"})"},
      {"empty input evidence", to_value(InputEvidence{}), "{}"},
      {"input evidence with bindings, truncated", to_value(InputEvidence{{InputBinding{"v", "/p", 2}}, true}),
       R"({"bindings":[{"generation":2,"pointer":"/p","variable":"v"}],"truncated":true})"},
      {"wave checkpoint without future inputs", to_value(WaveCheckpoint{}),
       R"({"arguments":{},"complete":false,"format":0,"frontier":0,"inputs":[],"plan_key":"",)"
       R"("provided_by_arguments":{},"resources":[]})"},
      {"mutation observation without arguments", to_value(MutationObservation{1, std::nullopt, false, {}}),
       R"({"arguments":null,"consumed":false,"first_observed":1})"},
      {"consumed projections sorted", to_value(MutationObservation{1, std::nullopt, true, std::set<std::string>{"b", "a"}}),
       R"({"arguments":null,"consumed":true,"consumed_projections":["a","b"],"first_observed":1})"},
      {"task input without sources", to_value(JobInputSnapshot{"j", "r", "v", {}, {}, {}, {}, 2, "s"}),
       R"({"byte_count":2,"job_id":"j","report_id":"r","revision":"v","sha256":"s","source_memo_id":null,)"
       R"("source_plan_id":null,"source_plan_revision":null,"source_revision":null})"},
      {"app context without document", to_value(AppContextSnapshot{AppContextState::NoDocument, {}, {}, {}, {}}),
       R"({"candidates":[],"document":null,"saved_metadata":null,"scope":null,"state":"no_document"})"},
      {"application backend", to_value(cloud::AgentExecutionBackend{cloud::ApplicationBackend{}}),
       R"({"kind":"application"})"},
      {"fmt without arguments", to_value(Expr{FormatExpr{"t", {}, {}}}),
       R"({"args":[],"kind":"fmt","named_args":{},"template":"t"})"},
      {"nested expression in bindings",
       to_value(Expr{BoundJsonExpr{Json::object(), {{"x", Expr{PathExpr{"v", "/a"}}}}}}),
       R"({"bindings":{"x":{"kind":"path","pointer":"/a","var":"v"}},"kind":"bound_json","template":{}})"},
      {"plan basis", to_value(PlanBasis{"f", false, std::nullopt}),
       R"({"complete_instruction_presented":false,"latest_failure_position":null,"request_fingerprint":"f"})"},
      {"bare wave plan line", to_value(WavePlanLine{}), R"({"goal":"","needs":[],"uses":""})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value, parse_json(c.expected)) << c.value.dump();
  }
  EXPECT_EQ(member_names(to_value(PlanBasis{})),
            (std::vector<std::string>{"complete_instruction_presented", "latest_failure_position",
                                      "request_fingerprint"}));
  const Json config = to_value(cloud::CloudModelConfig{});
  EXPECT_FALSE(config.contains("harness"));

  // Member writers: an absent snapshot is written as null, a present one in its form.
  Json job = Json::object();
  add_member(job, "task_input", std::optional<JobInputSnapshot>());
  add_member(job, "request_context", std::optional<RequestContextSnapshot>());
  add_member(job, "history", std::vector<StepRecord>{bare_step()});
  EXPECT_TRUE(job["task_input"].is_null());
  EXPECT_TRUE(job["request_context"].is_null());
  EXPECT_EQ(job["history"][0]["index"], 3);
}

}  // namespace
}  // namespace quillet::agent_task
