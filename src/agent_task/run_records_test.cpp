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

// A captured request context with every member set, a candidate view in its blank form and no selection text.
RequestContextSnapshot captured_request_context() {
  AppContextSnapshot snapshot{AppContextState::Ambiguous, ViewSummary{"s", "v", "l", "r", ViewScreen::AgentSchedule},
                              VisibleDocumentContext{"d", "m", "id", TextLayer::Processed, "t", 9, true,
                                                     VisibleDocumentSource::Rendered, true, true, "b", false, true},
                              {ViewSummary{}},
                              ContextSavedMetadata{"m", "r", "t", 1, true, ContextLabels{{"a"}, {"b"}},
                                                   ContextFolder{"p", std::nullopt}}};
  return RequestContextSnapshot{"j", "r", "c", snapshot, CapturedTextSummary{1, "s"}, std::nullopt};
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
  quillet::test_support::expect_round_trip(captured_request_context());
  quillet::test_support::expect_round_trip(JobInputSnapshot{"j", "r", "v", "m", "mr", "p", "pr", 7, "s"});
  quillet::test_support::expect_round_trip(
      CitationGroup{"why", CitationKind::Deleted, {MemoRef{"m", "t", MemoRefKind::MemoAssignedToAi, "c", "r"}}});
  quillet::test_support::expect_round_trip(PlanBasis{"f", true, 4});
  quillet::test_support::expect_names_round_trip<ViewScreen>();
  quillet::test_support::expect_names_round_trip<MemoRefKind>();
  quillet::test_support::expect_names_round_trip<CitationKind>();
  quillet::test_support::expect_names_round_trip<AppContextState>();
}

// The captured task input and request context are stored with a run as these exact texts: the value form (members
// in byte order) and the written text (members in declaration order).
TEST(RunRecords, CapturedInputAndContextKeepTheirStoredForm) {
  struct Case {
    const char* name;
    Json value;
    std::string text;
    const char* expected_value;
    const char* expected_text;
  };
  const JobInputSnapshot derived_input{"j", "r", "v", "m", "mr", "p", "pr", 7, "s"};
  const Case cases[] = {
      {"task input derived from a plan", to_value(derived_input), core::json::to_text(derived_input),
       R"({"byte_count":7,"job_id":"j","report_id":"r","revision":"v","sha256":"s","source_memo_id":"m",)"
       R"("source_plan_id":"p","source_plan_revision":"pr","source_revision":"mr"})",
       R"({"job_id":"j","report_id":"r","revision":"v","source_memo_id":"m","source_revision":"mr",)"
       R"("source_plan_id":"p","source_plan_revision":"pr","byte_count":7,"sha256":"s"})"},
      {"request context with every member", to_value(captured_request_context()),
       core::json::to_text(captured_request_context()),
       R"({"captured_at":"c","document_input":{"byte_count":1,"sha256":"s"},"job_id":"j","presentation":{)"
       R"("candidates":[{"label":"","revision":"","scope_id":"","screen":"application","view_id":""}],)"
       R"("document":{"base_revision":"b","dirty":true,"document_scope_id":"d","memo_id":"id",)"
       R"("metadata_revision":"m","pending_input":true,"read_only":true,"selection_available":false,)"
       R"("source":"rendered","text_layer":"processed","title":"t","title_total_bytes":9,"title_truncated":true},)"
       R"("saved_metadata":{"folder":{"draft_destination_folder_id":null,"parent_folder_id":"p"},)"
       R"("labels":{"category_ids":["b"],"tag_ids":["a"]},"memo_id":"m","revision":"r","title":"t",)"
       R"("title_total_bytes":1,"title_truncated":true},)"
       R"("scope":{"label":"l","revision":"r","scope_id":"s","screen":"agent_schedule","view_id":"v"},)"
       R"("state":"ambiguous"},"revision":"r","selection_input":null})",
       R"({"job_id":"j","revision":"r","captured_at":"c","presentation":{"state":"ambiguous",)"
       R"("scope":{"scope_id":"s","view_id":"v","label":"l","revision":"r","screen":"agent_schedule"},)"
       R"("document":{"document_scope_id":"d","metadata_revision":"m","memo_id":"id","text_layer":"processed",)"
       R"("title":"t","title_total_bytes":9,"title_truncated":true,"source":"rendered","dirty":true,)"
       R"("read_only":true,"base_revision":"b","selection_available":false,"pending_input":true},)"
       R"("candidates":[{"scope_id":"","view_id":"","label":"","revision":"","screen":"application"}],)"
       R"("saved_metadata":{"memo_id":"m","revision":"r","title":"t","title_total_bytes":1,"title_truncated":true,)"
       R"("labels":{"tag_ids":["a"],"category_ids":["b"]},)"
       R"("folder":{"parent_folder_id":"p","draft_destination_folder_id":null}}},)"
       R"("document_input":{"byte_count":1,"sha256":"s"},"selection_input":null})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value, parse_json(c.expected_value)) << c.value.dump();
    EXPECT_EQ(c.text, c.expected_text);
  }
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
