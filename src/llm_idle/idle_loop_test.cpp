#include "llm_idle/idle_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <thread>

#include <nlohmann/json.hpp>

#include "audio/recording_state.h"
#include "core/crypto.h"
#include "llm_prefix_disk/prefix_store.h"
#include "llm_provider/backend.h"
#include "llm_provider/helper_requests.h"
#include "llm_provider/model_selection.h"
#include "platform/system_facts.h"
#include "settings/cloud_models.h"
#include "slots/pool.h"

namespace quillet::llm_idle {
namespace {

using namespace std::chrono_literals;
using TimePoint = std::chrono::steady_clock::time_point;

// The local helper as the turns see it: it records every request line and answers from a script (by default a
// complete preparation with the cache id "c<n>").
class FakeHelperBackend final : public llm_provider::LlmBackend {
 public:
  bool is_local_helper() const override { return local; }
  std::uint8_t route_mark() const override { return mark; }
  bool route_interrupted() const override { return interrupted; }
  core::Result<std::string> exchange(std::string_view line) override {
    lines.emplace_back(line);
    exchanges.fetch_add(1);
    exchanges.notify_all();
    if (during_exchange) during_exchange();
    if (!replies.empty()) {
      auto reply = std::move(replies.front());
      replies.pop_front();
      return reply;
    }
    return std::string(R"({"prepared_tokens":5,"total_tokens":5,"complete":true,"cache_id":"c)") +
           std::to_string(lines.size()) + R"(","rebuilt":false})";
  }
  void stop() override { ++stops; }

  bool local = true;
  std::uint8_t mark = 0;
  bool interrupted = false;
  int stops = 0;
  std::atomic<int> exchanges{0};
  std::vector<std::string> lines;
  std::deque<core::Result<std::string>> replies;
  std::function<void()> during_exchange;
};

// The command word of a request line.
std::string command(const std::string& line) { return line.substr(0, line.find(':')); }
// The prompt field of a request line, decoded.
std::string prompt(const std::string& line) {
  auto start = line.find(':', line.find(':') + 1) + 1;
  return *core::base64_decode(line.substr(start, line.find('|') - start));
}

class IdlePrefix : public ::testing::Test {
 protected:
  void SetUp() override {
    context.recording = std::make_shared<audio::RecordingState>();
    context.queue = queue;
    context.activity = activity;
    context.prefix_state = std::make_shared<IdlePrefixStateCell>();
    context.guard = guard;
    context.sources.processing = [this] { return processing; };
    context.read_app_state = [this]() -> core::Result<std::shared_ptr<queue_manager::CoreComponent>> {
      return core_component;
    };
    context.slot_settings = [this] { return slot_settings; };
    context.local_llm_required = [this] { return local_llm; };
    context.memory_pressure = [this] { return pressure; };
    context.register_prepared = [this](std::vector<std::string> ids) -> core::Result<void> {
      registered.push_back(ids);
      if (register_fails) return core::fail("store unavailable");
      return {};
    };
    context.record_runtime_diagnostic = [this](const nlohmann::json& value) { diagnostics.push_back(value); };
    context.coordinate_queue = [this] { ++coordination_passes; };
    slot->install_model(backend, "model-a");
    for (int i = 0; i < 8; ++i) processing.push_back({"prompt " + std::to_string(i), i % 2 == 1});
  }

  // Moves the clock on and runs one turn.
  IdleTurnEnd turn_after(std::chrono::milliseconds wait) {
    now += wait;
    return run_idle_prefix_turn(context);
  }
  void user_llm_call() {
    llm_provider::LlmActivityCall call(*activity);
  }

  TimePoint now = TimePoint{} + 1000s;
  std::shared_ptr<llm_provider::LlmActivity> activity =
      std::make_shared<llm_provider::LlmActivity>([this] { return now; });
  std::shared_ptr<queue_manager::QueueManager> queue = std::make_shared<queue_manager::QueueManager>();
  std::shared_ptr<slots::SlotPool> pool = std::make_shared<slots::SlotPool>([this] { return now; });
  std::shared_ptr<queue_manager::CoreComponent> core_component =
      std::make_shared<queue_manager::CoreComponent>(queue, pool);
  std::shared_ptr<llm_prefix_disk::PrefixPreparationGuard> guard =
      std::make_shared<llm_prefix_disk::PrefixPreparationGuard>();
  std::shared_ptr<slots::LlmSlot> slot = pool->add_llm_slot();
  std::shared_ptr<FakeHelperBackend> backend = std::make_shared<FakeHelperBackend>();
  std::vector<ProcessingPrefixText> processing;
  slots::SlotSettings slot_settings;
  bool local_llm = true;
  bool pressure = false;
  bool register_fails = false;
  std::vector<std::vector<std::string>> registered;
  std::vector<nlohmann::json> diagnostics;
  int coordination_passes = 0;
  IdleLoopContext context;
};

TEST_F(IdlePrefix, ActsOnlyAfterThreeWholeSecondsWithoutLlmUse) {
  EXPECT_EQ(turn_after(2999ms), IdleTurnEnd::NotIdle);
  EXPECT_EQ(turn_after(1ms), IdleTurnEnd::Prepared);
  ASSERT_EQ(backend->lines.size(), 1u);

  user_llm_call();
  EXPECT_EQ(turn_after(2s), IdleTurnEnd::NotIdle);
  // A call in progress keeps the application busy however long it runs.
  activity->begin_call();
  EXPECT_EQ(turn_after(10s), IdleTurnEnd::NotIdle);
  activity->end_call();
  EXPECT_EQ(turn_after(3s), IdleTurnEnd::Prepared);
  EXPECT_EQ(backend->lines.size(), 2u);
  EXPECT_FALSE(activity->idle_turn_held());
}

TEST_F(IdlePrefix, OnePrefixPerTurnUntilTheCycleIsDone) {
  for (std::size_t i = 0; i < processing.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(turn_after(i == 0 ? 3s : 250ms), IdleTurnEnd::Prepared);
    ASSERT_EQ(backend->lines.size(), i + 1);
    const auto& line = backend->lines.back();
    EXPECT_EQ(command(line), i % 2 == 1 ? "PREPARE_TRANSLATE" : "PREPARE_CORRECT");
    EXPECT_EQ(line, llm_provider::llm_request_line(command(line), 2048, processing[i].system, ""));
  }
  ASSERT_EQ(registered.size(), 1u);
  EXPECT_EQ(registered[0], (std::vector<std::string>{"c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8"}));
  // A finished cycle stays finished while the application stays idle: preparations are not LLM use.
  EXPECT_EQ(turn_after(1min), IdleTurnEnd::NothingToDo);
  EXPECT_EQ(backend->lines.size(), 8u);
  EXPECT_EQ(activity->generation(), 0u);
  // The backend went back into its slot after each request, and the slot's use was recorded.
  EXPECT_EQ(backend->stops, 0);
  EXPECT_EQ(slot->take_backend(), backend);
  EXPECT_EQ(slot->last_use(), now - 1min);
}

TEST_F(IdlePrefix, UserLlmCallRestartsTheCycleAtTheFirstPrefix) {
  turn_after(3s);
  turn_after(250ms);
  turn_after(250ms);
  ASSERT_EQ(backend->lines.size(), 3u);
  user_llm_call();
  EXPECT_EQ(turn_after(3s), IdleTurnEnd::Prepared);
  EXPECT_EQ(prompt(backend->lines.back()), "prompt 0");
  EXPECT_EQ(context.prefix_state->state.done, std::vector<std::string>{"c4"});
  EXPECT_EQ(context.prefix_state->state.next, 1u);
  // A model reload (a new load generation) restarts it as well.
  slot->install_model(backend, "model-a");
  EXPECT_EQ(turn_after(250ms), IdleTurnEnd::Prepared);
  EXPECT_EQ(prompt(backend->lines.back()), "prompt 0");
}

TEST_F(IdlePrefix, MemoryPressureWarningOrCriticalStopsThePreparation) {
  context.memory_pressure = system_memory_pressure;  // the platform's level
  struct Case {
    std::optional<std::uint32_t> level;
    bool prepares;
  } cases[] = {{std::nullopt, true},
               {platform::kMemoryPressureNormal, true},
               {platform::kMemoryPressureWarning, false},
               {platform::kMemoryPressureCritical, false},
               {platform::kMemoryPressureWarning | platform::kMemoryPressureCritical, false}};
  auto facts = std::make_shared<platform::FixedSystemFacts>();
  auto previous = platform::set_system_facts(facts);
  now += 3s;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level ? std::to_string(*c.level) : "unreadable");
    facts->pressure_level = c.level;
    const auto sent = backend->lines.size();
    EXPECT_EQ(turn_after(250ms), c.prepares ? IdleTurnEnd::Prepared : IdleTurnEnd::MemoryPressure);
    EXPECT_EQ(backend->lines.size(), sent + (c.prepares ? 1 : 0));
  }
  // Back at the normal level the preparation goes on.
  facts->pressure_level = platform::kMemoryPressureNormal;
  EXPECT_EQ(turn_after(250ms), IdleTurnEnd::Prepared);
  platform::set_system_facts(previous);
}

TEST_F(IdlePrefix, NoRequestWithoutStandbySlotsOrWithoutALocalLlm) {
  now += 3s;
  slot_settings.keep_standby_slots = false;
  EXPECT_EQ(turn_after(250ms), IdleTurnEnd::NotWanted);
  slot_settings.keep_standby_slots = true;

  // Every LLM purpose served by the cloud model: no local LLM is required.
  context.local_llm_required = settings::local_llm_required;
  cloud::CloudModelConfig llm = settings::default_cloud_model_config(cloud::CloudModelKind::Llm);
  llm.enabled = true;
  llm.usage = cloud::LlmUsage{true, true, true};
  settings::cloud_model_list().replace({{cloud::CloudModelKind::Llm, llm}});
  EXPECT_EQ(turn_after(250ms), IdleTurnEnd::NotWanted);
  settings::cloud_model_list().replace({});
  EXPECT_EQ(turn_after(250ms), IdleTurnEnd::Prepared);
  EXPECT_EQ(backend->lines.size(), 1u);
}

TEST_F(IdlePrefix, SkipsWhileAnythingElseRunsOrHoldsTheModels) {
  now += 3s;
  struct Case {
    const char* name;
    std::function<void()> set;
    std::function<void()> clear;
    IdleTurnEnd end;
  } cases[] = {
      {"recording session", [&] { context.recording->running_sessions.insert("rec", {}); },
       [&] { context.recording->running_sessions.remove("rec"); }, IdleTurnEnd::RecordingRunning},
      {"active task", [&] { queue->add_task({"t", true, false}); }, [&] { queue->remove_task("t"); },
       IdleTurnEnd::QueueBusy},
      {"waiting task", [&] { queue->add_task({"t", false, false}); }, [&] { queue->remove_task("t"); },
       IdleTurnEnd::QueueBusy},
      {"no application state",
       [&] { context.read_app_state = [] { return ReadAppState::result_type(core::fail("none")); }; },
       [&] { context.read_app_state = [this] { return ReadAppState::result_type(core_component); }; },
       IdleTurnEnd::NoAppState},
      {"guard held", [&] { ASSERT_TRUE(guard->try_acquire()); }, [&] { guard->release(); }, IdleTurnEnd::GuardHeld},
      {"model providers changing", [&] { llm_provider::model_selection_lock().lock(); },
       [&] { llm_provider::model_selection_lock().unlock(); }, IdleTurnEnd::ModelSelectionHeld},
      {"claimed speech slot", [&] { pool->add_asr_slot()->set_claim("rec"); },
       [&] { pool->asr_slots().front()->release_claim("rec"); }, IdleTurnEnd::SlotBusy},
      {"held embedding slot", [&] { pool->add_embedding_slot(nullptr)->set_holder("x"); },
       [&] { pool->embedding_slots().front()->set_holder(std::nullopt); }, IdleTurnEnd::SlotBusy},
      {"state locked", [&] { context.prefix_state->mutex.lock(); }, [&] { context.prefix_state->mutex.unlock(); },
       IdleTurnEnd::StateLocked},
      {"idle turn held", [&] { ASSERT_TRUE(activity->try_set_idle_turn()); }, [&] { activity->clear_idle_turn(); },
       IdleTurnEnd::NotIdle},
      {"no loaded model", [&] { slot->return_backend(nullptr); }, [&] { slot->return_backend(backend); },
       IdleTurnEnd::NoLoadedSlot},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.set();
    EXPECT_EQ(turn_after(250ms), c.end);
    c.clear();
    EXPECT_EQ(backend->lines.size(), 0u);
    // Every lock and flag a skipped turn took is free again.
    EXPECT_FALSE(guard->held());
    EXPECT_FALSE(activity->idle_turn_held());
    EXPECT_FALSE(slot->locked_for_call());
    EXPECT_EQ(slot->in_flight(), 0u);
  }
  EXPECT_EQ(turn_after(250ms), IdleTurnEnd::Prepared);
  EXPECT_EQ(coordination_passes, 0);
}

TEST_F(IdlePrefix, AFailedRequestStopsTheHelperAndWaitsSixtySecondsUnlessTheListChanges) {
  backend->replies.push_back(core::fail("helper died"));
  EXPECT_EQ(turn_after(3s), IdleTurnEnd::Failed);
  EXPECT_EQ(backend->stops, 1);
  EXPECT_EQ(slot->take_backend(), nullptr);  // left without a model, to be loaded again when needed
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0], (nlohmann::json{{"kind", "llmIdlePreparation"}, {"outcome", "failed"}}));

  // The pool loads the model again: a new cycle, but the failure's wait still holds.
  auto reloaded = std::make_shared<FakeHelperBackend>();
  slot->install_model(reloaded, "model-a");
  EXPECT_EQ(turn_after(59s), IdleTurnEnd::NothingToDo);
  EXPECT_EQ(turn_after(1s), IdleTurnEnd::Prepared);
  ASSERT_EQ(reloaded->lines.size(), 1u);
  EXPECT_EQ(prompt(reloaded->lines[0]), "prompt 0");

  // A changed prefix list ends a pending wait at once.
  reloaded->replies.push_back(core::fail("helper died"));
  EXPECT_EQ(turn_after(250ms), IdleTurnEnd::Failed);
  slot->install_model(reloaded, "model-a");
  processing.push_back({"new prompt", false});
  EXPECT_EQ(turn_after(250ms), IdleTurnEnd::Prepared);
  EXPECT_EQ(coordination_passes, 0);
}

TEST_F(IdlePrefix, RepliesThatAreIncompleteOrCarryNoCacheId) {
  backend->replies.push_back(std::string(R"({"prepared_tokens":1,"total_tokens":9,"complete":false,"rebuilt":false})"));
  EXPECT_EQ(turn_after(3s), IdleTurnEnd::Incomplete);
  EXPECT_EQ(turn_after(250ms), IdleTurnEnd::Prepared);  // the same prefix again, without a wait
  EXPECT_EQ(prompt(backend->lines[0]), prompt(backend->lines[1]));

  // Complete without a cache id: the cycle moves on all the same, and a cycle without any id hands nothing over.
  processing.resize(1);
  for (int i = 0; i < 2; ++i)
    backend->replies.push_back(std::string(R"([1,1,true,null,false])"));
  EXPECT_EQ(turn_after(250ms), IdleTurnEnd::Prepared);
  EXPECT_EQ(context.prefix_state->state.next, 1u);
  EXPECT_TRUE(registered.empty());
  EXPECT_EQ(turn_after(250ms), IdleTurnEnd::NothingToDo);
}

TEST_F(IdlePrefix, InvalidReplyCountsAsAFailure) {
  backend->replies.push_back(std::string("garbage"));
  EXPECT_EQ(turn_after(3s), IdleTurnEnd::Failed);
  EXPECT_EQ(backend->stops, 1);
  backend->replies.push_back(std::string("{}"));
  auto outcome = prepare_prompt_prefix(*backend, PrefixSpec{std::nullopt, "s", "", false});
  ASSERT_TRUE(std::holds_alternative<core::Error>(outcome));
  const auto& error = std::get<core::Error>(outcome);
  EXPECT_EQ(error.message(), "Invalid prefix preparation response");
  ASSERT_NE(error.cause(), nullptr);
}

TEST_F(IdlePrefix, BackendsThatAreNotTheLocalHelperOrRunInAnotherMode) {
  backend->local = false;
  EXPECT_EQ(turn_after(3s), IdleTurnEnd::NotApplicable);
  EXPECT_EQ(context.prefix_state->state.next, 1u);
  EXPECT_TRUE(backend->lines.empty());

  backend->local = true;
  backend->mark = 2;
  EXPECT_EQ(turn_after(250ms), IdleTurnEnd::PutBackUnused);
  EXPECT_TRUE(backend->lines.empty());
  EXPECT_EQ(backend->stops, 0);
  EXPECT_EQ(slot->take_backend(), backend);
}

TEST_F(IdlePrefix, ABackendWhoseRouteChangedDuringTheRequestIsStoppedNotKept) {
  backend->during_exchange = [this] { backend->interrupted = true; };
  EXPECT_EQ(turn_after(3s), IdleTurnEnd::Prepared);
  EXPECT_EQ(backend->stops, 1);
  EXPECT_EQ(slot->take_backend(), nullptr);
  EXPECT_EQ(slot->in_flight(), 0u);
  EXPECT_FALSE(slot->locked_for_call());
}

TEST_F(IdlePrefix, AWaitingTaskGetsOneCoordinationPassAfterASuccessfulTurnOnly) {
  // A task is queued while the helper prepares.
  backend->during_exchange = [this] { queue->add_task({"queued", false, false}); };
  EXPECT_EQ(turn_after(3s), IdleTurnEnd::Prepared);
  EXPECT_EQ(coordination_passes, 1);

  queue->remove_task("queued");
  backend->replies.push_back(core::fail("helper died"));
  EXPECT_EQ(turn_after(250ms), IdleTurnEnd::Failed);
  EXPECT_EQ(coordination_passes, 1);
}

TEST_F(IdlePrefix, AFailedHandOverStopsTheHelperWithoutAWait) {
  processing.resize(1);
  register_fails = true;
  EXPECT_EQ(turn_after(3s), IdleTurnEnd::HandOverFailed);
  EXPECT_EQ(backend->stops, 1);
  EXPECT_TRUE(diagnostics.empty());
  EXPECT_EQ(context.prefix_state->state.retry_at, std::nullopt);
}

TEST_F(IdlePrefix, TwoPrefixesAreNeverPreparedInOneTurn) {
  now += 3s;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(turn_after(0ms), IdleTurnEnd::Prepared);
    EXPECT_EQ(backend->lines.size(), static_cast<std::size_t>(i + 1));
  }
}

// --- the prefix list ---

AgentPrefixTexts agent_texts() {
  AgentPrefixTexts texts;
  texts.core_identity = "core";
  texts.planner_static_prefix = "planner";
  texts.reviewer_prompt = "reviewer!";
  texts.analysis_prompts = {"a0", "a11", "a222", "a3333", "a44444"};
  return texts;
}

TEST(IdlePrefixSpecs, AgentSidePrefixesFollowTheProcessingOnes) {
  PrefixSources sources;
  sources.processing = [] { return std::vector<ProcessingPrefixText>{{"fix", false}, {"translate", true}}; };
  sources.agent = [] { return std::optional<AgentPrefixTexts>(agent_texts()); };
  sources.check_core_identity = [](std::string_view identity) { return identity == "core"; };
  sources.llm_config = [] { return settings::default_cloud_model_config(cloud::CloudModelKind::Llm); };

  auto specs = idle_prefix_specs(sources);
  ASSERT_EQ(specs.size(), 9u);
  EXPECT_EQ(specs[0], (PrefixSpec{std::nullopt, "fix", "", false}));
  EXPECT_EQ(specs[1], (PrefixSpec{std::nullopt, "translate", "", true}));
  using F = llm_provider::PromptCacheFamily;
  const std::vector<std::pair<F, std::string>> expected = {
      {F::Agent, "planner"},      {F::Reviewer, "reviewer!"},         {F::Analysis, "a0"},
      {F::AnalysisRequirements, "a11"}, {F::AnalysisEvidence, "a222"}, {F::AnalysisConsolidation, "a3333"},
      {F::AnalysisResult, "a44444"}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& spec = specs[i + 2];
    SCOPED_TRACE(spec.body);
    EXPECT_EQ(spec.system, kJsonRoleSystemText);
    EXPECT_EQ(spec.body, expected[i].second);
    EXPECT_EQ(spec.cache_hint, (llm_provider::PromptCacheHint{expected[i].first, spec.body.size(), std::nullopt}));
    EXPECT_FALSE(spec.translate);
  }

  // An unaccepted core identity, or no planner text, drops only the planner prefix.
  sources.check_core_identity = [](std::string_view) { return false; };
  EXPECT_EQ(idle_prefix_specs(sources).size(), 8u);

  // Agent runs handed to an outside agent tool, or no agent strategy: processing prefixes only.
  sources.llm_config = [] {
    auto config = settings::default_cloud_model_config(cloud::CloudModelKind::Llm);
    config.harness = cloud::HarnessRouting{cloud::PiBackend{"pi", std::nullopt}, cloud::LlmUsage{false, false, true}};
    return config;
  };
  EXPECT_EQ(idle_prefix_specs(sources).size(), 2u);
  sources.llm_config = [] {
    auto config = settings::default_cloud_model_config(cloud::CloudModelKind::Llm);
    config.harness = cloud::HarnessRouting{cloud::ApplicationBackend{}, cloud::LlmUsage{true, true, true}};
    return config;
  };
  EXPECT_EQ(idle_prefix_specs(sources).size(), 8u);
  sources.agent = [] { return std::optional<AgentPrefixTexts>(); };
  EXPECT_EQ(idle_prefix_specs(sources).size(), 2u);
}

TEST(IdlePrefixSpecs, TheJsonRoleSystemTextIsTwoLines) {
  EXPECT_EQ(kJsonRoleSystemText.size(), 212u + 1u + 228u);
  EXPECT_EQ(kJsonRoleSystemText.find('\n'), 212u);
}

TEST(IdlePrefixSpecs, SignatureIsTheDigestOfTheCompactArray) {
  EXPECT_EQ(prefix_signature({std::nullopt, "sys", "", false}), core::sha256_hex(R"(["sys","",null,false])"));
  PrefixSpec agent{llm_provider::PromptCacheHint{llm_provider::PromptCacheFamily::Reviewer, 3, std::nullopt},
                   "s\n", "b\"", false};
  EXPECT_EQ(prefix_signature(agent),
            core::sha256_hex(R"(["s\n","b\"",{"family":"reviewer","prefix_bytes":3},false])"));
  EXPECT_NE(prefix_signature({std::nullopt, "sys", "", true}), prefix_signature({std::nullopt, "sys", "", false}));
  EXPECT_EQ(preparation_key("model-a", 2, 17), "model-a:2:17");
}

TEST(IdlePrefixSpecs, AgentSideRequestCarriesTheCachedPayload) {
  FakeHelperBackend backend;
  PrefixSpec spec{llm_provider::PromptCacheHint{llm_provider::PromptCacheFamily::Agent, 7, std::nullopt},
                  std::string(kJsonRoleSystemText), "planner", false};
  auto outcome = prepare_prompt_prefix(backend, spec);
  ASSERT_TRUE(std::holds_alternative<llm_provider::PrefixPreparation>(outcome));
  ASSERT_EQ(backend.lines.size(), 1u);
  EXPECT_EQ(backend.lines[0],
            llm_provider::llm_request_line("PREPARE_AGENT_CACHED", 8192, kJsonRoleSystemText,
                                           R"({"user":"planner","cache":{"family":"agent","prefix_bytes":7}})"));
}

TEST(IdlePrefixSpecs, TheRunningProgramHasNoPrefixes) {
  EXPECT_TRUE(idle_prefix_specs(default_prefix_sources()).empty());
}

TEST_F(IdlePrefix, TheLoopRunsTurnsUntilStopped) {
  now += 3s;
  std::stop_source stop;
  std::thread loop([&, token = stop.get_token()] { run_llm_idle_prefix_loop(context, token, 1ms); });
  for (int seen = backend->exchanges.load(); seen < 2; seen = backend->exchanges.load()) backend->exchanges.wait(seen);
  stop.request_stop();
  loop.join();
  EXPECT_GE(backend->lines.size(), 2u);
}

}  // namespace
}  // namespace quillet::llm_idle
