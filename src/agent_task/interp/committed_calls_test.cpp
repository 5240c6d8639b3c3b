#include "agent_task/interp/committed_calls.h"

#include <gtest/gtest.h>

#include "core/crypto.h"
#include "core/json/parse.h"
#include "core/json/write.h"

namespace quillet::agent_task::interp {
namespace {

using application_api_types::ResultKind;

Json committed_json(const char* text) {
  auto value = core::json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? *value : Json();
}

OperationDescriptor committed_operation(std::string id, ResultKind kind, bool requires_idempotency = false) {
  OperationDescriptor d;
  d.tool_name = application_api_types::tool_name_for(id);
  d.id = std::move(id);
  d.result_kind = kind;
  d.requires_idempotency = requires_idempotency;
  return d;
}

std::vector<OperationDescriptor> committed_catalogue() {
  return {committed_operation("plans.complete", ResultKind::Mutation, true),
          committed_operation("memos.update", ResultKind::Mutation),
          committed_operation("capture.start", ResultKind::Capture),
          committed_operation("capture.get", ResultKind::Capture),
          committed_operation("assistant.voice_get", ResultKind::AssistantVoice),
          committed_operation("assistant.voice_list", ResultKind::AssistantVoices),
          committed_operation("assistant.voice_text", ResultKind::AssistantVoiceText),
          committed_operation("assistant.voice_start", ResultKind::AssistantVoice)};
}

ScopeVar tool_value(std::string tool, const char* value, std::uint32_t written_at = 1) {
  ScopeVar var;
  var.source = ToolSource{std::move(tool)};
  var.value = committed_json(value);
  var.written_at = written_at;
  return var;
}

TEST(RequestFingerprint, CanonicalTextAndWhatChangesIt) {
  const auto catalogue = committed_catalogue();
  const OperationDescriptor& complete = catalogue[0];  // requires an idempotency key
  const OperationDescriptor& update = catalogue[1];    // does not
  const auto fingerprint = [](const OperationDescriptor& d, const char* request) {
    return request_intent_fingerprint(d, committed_json(request));
  };
  EXPECT_EQ(fingerprint(complete, R"({"plan_id":"p1","instance_date":"d1","idempotency_key":"k"})"),
            core::sha256_hex(R"(["plans.complete",{"instance_date":"d1","plan_id":"p1"}])"));
  EXPECT_EQ(fingerprint(update, R"({"b":[2,1],"a":{"z":"\n","y":1.5}})"),
            core::sha256_hex(R"(["memos.update",{"a":{"y":1.5,"z":"\n"},"b":[2,1]}])"));
  EXPECT_EQ(fingerprint(update, "{}"), core::sha256_hex(R"(["memos.update",{}])"));

  struct Case {
    const char* name;
    const OperationDescriptor* first_operation;
    const char* first;
    const OperationDescriptor* second_operation;
    const char* second;
    bool same;
  };
  const Case cases[] = {
      {"members in another order", &update, R"({"a":1,"b":{"d":1,"c":2}})", &update, R"({"b":{"c":2,"d":1},"a":1})",
       true},
      {"array elements in another order", &update, R"({"a":[1,2]})", &update, R"({"a":[2,1]})", false},
      {"keys differ only with an idempotency key required", &complete, R"({"plan_id":"p","idempotency_key":"k1"})",
       &complete, R"({"plan_id":"p","idempotency_key":"k2"})", true},
      {"keys differ without an idempotency key required", &update, R"({"a":1,"idempotency_key":"k1"})", &update,
       R"({"a":1,"idempotency_key":"k2"})", false},
      {"another operation", &update, R"({"plan_id":"p"})", &complete, R"({"plan_id":"p"})", false},
      {"an integer and a float", &update, R"({"a":1})", &update, R"({"a":1.0})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto first = fingerprint(*c.first_operation, c.first);
    auto second = fingerprint(*c.second_operation, c.second);
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(first->size(), 64u);
    EXPECT_EQ(*first == *second, c.same);
  }
  for (const char* not_an_object : {"[1]", R"("x")", "null", "5"}) {
    SCOPED_TRACE(not_an_object);
    EXPECT_FALSE(fingerprint(update, not_an_object).has_value());
  }
}

TEST(RequestFingerprint, CanonicalCopyKeepsEveryValueAndAnyDepth) {
  const Json value = committed_json(R"({"b":[3,{"y":null,"x":-1}],"a":"t","c":1.5e300})");
  EXPECT_EQ(core::json::write_compact(canonical_json_copy(value)), core::json::write_compact(value));
  EXPECT_TRUE(core::json::json_equal(canonical_json_copy(value), value));
  Json deep = Json::array();
  for (int k = 0; k < 100000; ++k) {
    Json outer = Json::object();
    outer["k"] = std::move(deep);
    deep = std::move(outer);
  }
  Json copy = canonical_json_copy(deep);
  EXPECT_EQ(core::json::compact_len(copy), core::json::compact_len(deep));
  EXPECT_TRUE(request_intent_fingerprint(committed_catalogue()[1], deep).has_value());
}

TEST(CommittedCalls, AcknowledgedOnlyWhenTheValueShowsTheCommit) {
  const auto catalogue = committed_catalogue();
  const CommittedApplicationCall call{"memos.update", "out", "op-1"};
  struct Case {
    const char* name;
    std::optional<ScopeVar> var;
    bool acknowledged;
  };
  ScopeVar by_agent = tool_value("memos_update", R"({"status":"committed","operation_id":"op-1"})");
  by_agent.source = AgentSource{"goal"};
  const Case cases[] = {
      {"committed with the call's id", tool_value("memos_update", R"({"status":"committed","operation_id":"op-1"})"),
       true},
      {"accepted", tool_value("memos_update", R"({"status":"accepted","operation_id":"op-1"})"), false},
      {"another operation id", tool_value("memos_update", R"({"status":"committed","operation_id":"op-2"})"), false},
      {"operation id no text", tool_value("memos_update", R"({"status":"committed","operation_id":1})"), false},
      {"produced by an agent step", by_agent, false},
      {"a tool of another operation", tool_value("plans_complete", R"({"status":"committed","operation_id":"op-1"})"),
       false},
      {"a tool the catalogue does not know", tool_value("nope", R"({"status":"committed","operation_id":"op-1"})"),
       false},
      {"a value that is no object", tool_value("memos_update", R"(["committed"])"), false},
      {"no value", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, ScopeVar> vars;
    if (c.var) vars.emplace("out", *c.var);
    EXPECT_EQ(committed_call_acknowledged(vars, call, catalogue), c.acknowledged);
  }
}

TEST(CommittedCalls, SamePlanOccurrence) {
  using Args = std::map<std::string, std::string>;
  struct Case {
    const char* name;
    Args first;
    Args second;
    bool same;
  };
  const Case cases[] = {
      {"no plan ids", {}, {}, false},
      {"first without a plan id", {{"instance_date", "d"}}, {{"plan_id", "p"}, {"instance_date", "d"}}, false},
      {"same plan, no dates", {{"plan_id", "p"}}, {{"plan_id", "p"}}, true},
      {"same plan, same date",
       {{"plan_id", "p"}, {"instance_date", "d"}},
       {{"plan_id", "p"}, {"instance_date", "d"}},
       true},
      {"date only in the first", {{"plan_id", "p"}, {"instance_date", "d"}}, {{"plan_id", "p"}}, false},
      {"date only in the second", {{"plan_id", "p"}}, {{"plan_id", "p"}, {"instance_date", "d"}}, false},
      {"other date", {{"plan_id", "p"}, {"instance_date", "d"}}, {{"plan_id", "p"}, {"instance_date", "e"}}, false},
      {"other plan", {{"plan_id", "p"}}, {{"plan_id", "q"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(same_plan_occurrence(c.first, c.second), c.same);
  }
}

TEST(CommittedCalls, LatestObservationOfAStartedRun) {
  const auto catalogue = committed_catalogue();
  struct Value {
    const char* name;
    const char* tool;
    const char* value;
    std::uint32_t written_at;
  };
  struct Case {
    const char* name;
    const char* start_operation;
    const char* id_key;
    std::vector<Value> values;
    std::optional<std::string> found;  // compact JSON of the observation
    std::uint32_t written_at = 0;
  };
  const std::vector<Case> cases = {
      {"the later of two capture reads",
       "capture.start",
       "capture_id",
       {{"a", "capture_get", R"({"capture":{"capture_id":"c1","n":5}})", 5},
        {"b", "capture_get", R"({"capture":{"capture_id":"c1","n":9}})", 9},
        {"c", "capture_get", R"({"capture":{"capture_id":"c2","n":10}})", 10}},
       R"({"capture_id":"c1","n":9})",
       9},
      {"written with the start is ignored",
       "capture.start",
       "capture_id",
       {{"a", "capture_get", R"({"capture":{"capture_id":"c1"}})", 3}},
       std::nullopt},
      {"equal times: the later in order wins",
       "capture.start",
       "capture_id",
       {{"b", "capture_get", R"({"capture":{"capture_id":"c1","n":1}})", 7},
        {"a", "capture_get", R"({"capture":{"capture_id":"c1","n":2}})", 7}},
       R"({"capture_id":"c1","n":2})",
       7},
      {"voice list matches its second element",
       "assistant.voice_start",
       "voice_id",
       {{"a", "assistant_voice_list", R"({"items":[{"voice_id":"v0"},{"voice_id":"v1","state":"x"}]})", 4}},
       R"({"state":"x","voice_id":"v1"})",
       4},
      {"voice read and voice text",
       "assistant.voice_start",
       "voice_id",
       {{"a", "assistant_voice_get", R"({"voice_id":"v1","n":1})", 4},
        {"b", "assistant_voice_text", R"({"voice":{"voice_id":"v1","n":2}})", 6}},
       R"({"n":2,"voice_id":"v1"})",
       6},
      {"voice list without items or with an empty list",
       "assistant.voice_start",
       "voice_id",
       {{"a", "assistant_voice_list", R"({"items":[]})", 4}, {"b", "assistant_voice_list", R"({"items":{}})", 5}},
       std::nullopt},
      {"a capture result for a voice start, an unknown tool, an id that is no text",
       "assistant.voice_start",
       "voice_id",
       {{"a", "capture_get", R"({"capture":{"voice_id":"v1"}})", 4},
        {"b", "nope", R"({"voice_id":"v1"})", 5},
        {"c", "assistant_voice_get", R"({"voice_id":1})", 6}},
       std::nullopt},
      {"another start operation",
       "memos.update",
       "capture_id",
       {{"a", "capture_get", R"({"capture":{"capture_id":"c1"}})", 5}},
       std::nullopt},
  };
  const std::string started_capture = "c1";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scope scope;
    ScopeVar start = tool_value(
        std::string(c.start_operation) == "capture.start" ? "capture_start" : "assistant_voice_start", "{}", 3);
    for (const Value& v : c.values) {
      scope.order.push_back(v.name);
      scope.vars.emplace(v.name, tool_value(v.tool, v.value, v.written_at));
    }
    scope.order.push_back("missing");
    const std::string started = std::string(c.id_key) == "voice_id" ? "v1" : started_capture;
    auto found = latest_run_observation(scope, start, c.start_operation, c.id_key, started, catalogue);
    ASSERT_EQ(found.has_value(), c.found.has_value());
    if (!found) continue;
    EXPECT_EQ(core::json::write_compact(*found->object), *c.found);
    EXPECT_EQ(found->written_at, c.written_at);
  }
}

TEST(CommittedCalls, ObservedRunEnded) {
  struct Case {
    const char* start_operation;
    const char* state_key;
    const char* observation;
    bool ended;
  };
  const Case cases[] = {
      {"capture.start", "phase", R"({"phase":"completed","microphone_active":true})", false},
      {"capture.start", "phase", R"({"phase":"completed","microphone_active":false})", true},
      {"capture.start", "phase", R"({"phase":"cancelled"})", false},
      {"capture.start", "phase", R"({"phase":"failed","microphone_active":0})", false},
      {"capture.start", "phase", R"({"phase":"recording","microphone_active":false})", false},
      {"assistant.voice_start", "state", R"({"state":"failed"})", true},
      {"assistant.voice_start", "state", R"({"state":"interrupted"})", true},
      {"assistant.voice_start", "state", R"({"state":"running"})", false},
      {"assistant.voice_start", "state", R"({"state":"Completed"})", false},
      {"assistant.voice_start", "state", R"({"phase":"completed"})", false},
      {"assistant.voice_start", "state", R"(["completed"])", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.observation);
    EXPECT_EQ(observed_run_ended(c.state_key, c.start_operation, committed_json(c.observation)), c.ended);
  }
}

TEST(CommittedDataflow, ProducedOutputsAndCheckpoints) {
  Scope scope;
  EXPECT_FALSE(is_produced_output_variable(scope, "a"));
  EXPECT_TRUE(produced_outputs_current(scope));

  scope.vars.emplace("a", tool_value("memos_update", "{}", 4));
  scope.vars.emplace("b", tool_value("memos_update", "{}", 6));
  scope.produced_outputs["k1"] = ProducedOutput{"a", 4};
  scope.produced_outputs["k2"] = ProducedOutput{"b", 6};
  EXPECT_TRUE(is_produced_output_variable(scope, "a"));
  EXPECT_FALSE(is_produced_output_variable(scope, "k1"));  // the map's keys do not count
  EXPECT_TRUE(produced_outputs_current(scope));
  scope.vars["b"].written_at = 7;  // rewritten since
  EXPECT_FALSE(produced_outputs_current(scope));
  scope.vars["b"].written_at = 6;
  scope.produced_outputs["k3"] = ProducedOutput{"gone", 1};
  EXPECT_FALSE(produced_outputs_current(scope));

  const auto checkpoint = [](std::uint8_t format, std::string key) {
    WaveCheckpoint c;
    c.format = format;
    c.plan_key = std::move(key);
    return c;
  };
  int computed = 0;
  const std::function<std::string()> key = [&] {
    ++computed;
    return std::string("step-key");
  };
  struct Case {
    const char* name;
    std::vector<WaveCheckpoint> checkpoints;
    bool matches;
    int computed;
  };
  const Case cases[] = {
      {"no checkpoint", {}, false, 0},
      {"the first matches", {checkpoint(3, "step-key"), checkpoint(3, "other")}, true, 1},
      {"only the second matches", {checkpoint(3, "other"), checkpoint(3, "step-key")}, false, 1},
      {"another format", {checkpoint(2, "step-key")}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    computed = 0;
    const WaveCheckpoint* found = matching_wave_checkpoint(c.checkpoints, key);
    EXPECT_EQ(found != nullptr, c.matches);
    if (found != nullptr) {
      EXPECT_EQ(found, &c.checkpoints.front());
    }
    EXPECT_EQ(computed, c.computed);
  }

  EXPECT_EQ(committed_dataflow_message("memos.update"),
            "Committed producer dataflow requires operation memos.update with its original argument/input bindings "
            "and declared output before another effect. Complete this wave, then continue its remaining plan; do not "
            "change the observed count, query or owner.");
  EXPECT_TRUE(committed_dataflow_message(std::nullopt)
                  .starts_with("Committed producer dataflow requires operation return with its original"));
}

}  // namespace
}  // namespace quillet::agent_task::interp
