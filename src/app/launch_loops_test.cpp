#include "app/launch_loops.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/launch_threads.h"
#include "app_testing/headless_app.h"
#include "audio/recording_state.h"
#include "core/test_support/env_guard.h"
#include "core/test_support/temp_dir.h"
#include "llm_prefix_disk/prefix_store.h"
#include "llm_provider/backend.h"
#include "llm_provider/model_selection.h"
#include "platform/shell_headless.h"
#include "runtime_diagnostics/diagnostics_store.h"
#include "semantic_index/embedding.h"
#include "settings/cloud_models.h"
#include "slots/pool.h"
#include "state/launch_threads.h"

namespace quillet::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::HeadlessApp;
using TimePoint = std::chrono::steady_clock::time_point;

class FakeBackend final : public llm_provider::LlmBackend {
 public:
  bool is_local_helper() const override { return true; }
  std::uint8_t route_mark() const override { return 0; }
  bool route_interrupted() const override { return false; }
  core::Result<std::string> exchange(std::string_view) override { return core::fail("not used"); }
  void stop() override { ++stops; }
  int stops = 0;
};

class FakeEmbeddingHelper final : public llm_provider::EmbeddingHelper {
 public:
  bool is_running() const override { return running; }
  bool route_interrupted() const override { return interrupted; }
  core::Result<void> start() override {
    ++starts;
    running = true;
    return {};
  }
  core::Result<std::vector<float>> embed(std::string_view text) override {
    texts.emplace_back(text);
    embeds.fetch_add(1);
    embeds.notify_all();
    if (during_embed) during_embed();
    return std::vector<float>{0.5f};
  }
  void stop() override { running = false; }
  bool running = false;
  bool interrupted = false;
  int starts = 0;
  std::atomic<int> embeds{0};
  std::vector<std::string> texts;
  std::function<void()> during_embed;
};

// Blocks until `counter` reaches `n`; whoever counts notifies.
void await_at_least(const std::atomic<int>& counter, int n) {
  for (int seen = counter.load(); seen < n; seen = counter.load()) counter.wait(seen);
}

// An application, its queue and slot pool on a clock the test moves, with the launch context's hooks counting
// what the threads do. The data and model folders are the test's own.
class LaunchLoops : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.set("QUILLET_DATA_DIR", (root_ / "data").string());
    env_.set("QUILLET_MODELS_DIR", (root_ / "models").string());

    app = app_testing::new_headless_app();
    ASSERT_NE(app, nullptr);
    context.app = app;
    context.core = core_component;
    context.read_app_state = [this]() -> core::Result<std::shared_ptr<queue_manager::CoreComponent>> {
      if (!state_available) return core::fail("Application state is not available");
      return core_component;
    };
    context.slot_settings = [this] {
      settings_reads.fetch_add(1);
      settings_reads.notify_all();
      return slot_settings;
    };
    context.coordinate_queue = [this](platform::App&, const queue_manager::CoreComponent& core) {
      EXPECT_EQ(core.queue, queue);
      passes.fetch_add(1);
      passes.notify_all();
    };
    context.emit_queue_updated = [this](platform::App&, const queue_manager::CoreComponent&) {
      snapshots.fetch_add(1);
    };
    context.begin_operation_trace = [this](std::string_view kind) -> FinishOperationTrace {
      traces.push_back(std::string(kind));
      return [this](std::optional<std::string_view> error) {
        outcomes.push_back(error ? std::string(*error) : "ok");
      };
    };
    pool->set_standby_loader([this](slots::SlotPool&) { standby_loads.fetch_add(1); });
  }
  void TearDown() override {
    settings::cloud_model_list().replace({});
    semantic_index::set_memo_indexing_running(false);
  }

  void enable_cloud_embeddings() {
    auto config = settings::default_cloud_model_config(cloud::CloudModelKind::Embedding);
    config.enabled = true;
    settings::cloud_model_list().replace({{cloud::CloudModelKind::Embedding, config}});
  }
  std::shared_ptr<slots::LlmSlot> loaded_llm_slot() {
    auto slot = pool->add_llm_slot();
    slot->install_model(std::make_shared<FakeBackend>(), "m");
    return slot;
  }

  quillet::test_support::TempDir dir_{"launch"};
  const fs::path root_ = dir_.path();
  quillet::test_support::EnvGuard env_;
  TimePoint now = TimePoint{} + 1h;
  std::shared_ptr<HeadlessApp> app;
  std::shared_ptr<queue_manager::QueueManager> queue = std::make_shared<queue_manager::QueueManager>();
  std::shared_ptr<slots::SlotPool> pool = std::make_shared<slots::SlotPool>([this] { return now; });
  std::shared_ptr<queue_manager::CoreComponent> core_component =
      std::make_shared<queue_manager::CoreComponent>(queue, pool);
  bool state_available = true;
  slots::SlotSettings slot_settings;
  std::atomic<int> settings_reads{0};
  std::atomic<int> passes{0};
  std::atomic<int> snapshots{0};
  std::atomic<int> standby_loads{0};
  std::vector<std::string> traces;
  std::vector<std::string> outcomes;
  LaunchContext context;
};

// --- slot-reaper ---

TEST_F(LaunchLoops, ReaperRetiresSlotsIdleForThreeMinutesAcrossTheClasses) {
  slot_settings.keep_standby_slots = false;
  loaded_llm_slot();
  loaded_llm_slot();
  pool->add_asr_slot()->install_engine(std::make_shared<slots::SpeechEngine>());
  auto helper = std::make_shared<FakeEmbeddingHelper>();
  helper->running = true;
  pool->add_embedding_slot(helper);

  now += 179s;
  EXPECT_EQ(run_slot_reaper_cycle(context), 0u);
  EXPECT_EQ(snapshots, 0);  // nothing released: no snapshot
  EXPECT_EQ(standby_loads, 1);
  now += 1s;
  EXPECT_EQ(run_slot_reaper_cycle(context), 4u);
  EXPECT_EQ(snapshots, 1);
  EXPECT_EQ(standby_loads, 2);
  EXPECT_FALSE(helper->running);
}

TEST_F(LaunchLoops, ReaperKeepsTheStandbySlotWhenTheSettingsSaySo) {
  slot_settings.keep_standby_slots = true;
  auto standby = loaded_llm_slot();
  loaded_llm_slot();
  now += 1h;
  EXPECT_EQ(run_slot_reaper_cycle(context), 1u);
  EXPECT_EQ(pool->llm_slots(), std::vector<std::shared_ptr<slots::LlmSlot>>{standby});
}

TEST_F(LaunchLoops, ReaperSkipsACycleWithoutTheApplicationState) {
  state_available = false;
  loaded_llm_slot();
  now += 1h;
  prepare_standby_models(context);
  EXPECT_EQ(run_slot_reaper_cycle(context), 0u);
  EXPECT_EQ(standby_loads, 0);
  EXPECT_EQ(settings_reads, 0);
  EXPECT_EQ(pool->llm_slots().size(), 1u);
  state_available = true;
  prepare_standby_models(context);
  EXPECT_EQ(standby_loads, 1);
}

// --- queue-pump ---

TEST_F(LaunchLoops, PumpDispatchesOnlyWhenATaskWaits) {
  EXPECT_FALSE(run_queue_pump_cycle(context));
  queue->add_task({"running", true, false});
  EXPECT_FALSE(run_queue_pump_cycle(context));
  queue->add_task({"paused by the user", false, true});
  EXPECT_FALSE(run_queue_pump_cycle(context));
  EXPECT_EQ(passes, 0);
  queue->add_task({"waiting", false, false});
  EXPECT_TRUE(run_queue_pump_cycle(context));
  EXPECT_EQ(passes, 1);
}

TEST_F(LaunchLoops, PumpUsesTheQueueCoordinatorByDefault) {
  LaunchContext plain;
  plain.app = app;
  plain.core = core_component;
  queue->add_task({"dead", true, false});  // active without a worker
  queue->add_task({"waiting", false, false});
  EXPECT_TRUE(run_queue_pump_cycle(plain));
  EXPECT_FALSE(queue->has_active_task());
  EXPECT_EQ(app_testing::emitted_payloads(*app, "queue-updated").size(), 1u);
}

// --- embedding-warmup ---

TEST_F(LaunchLoops, WarmUpEmbedsTheWarmupQueryOnceOnANewSlot) {
  enable_cloud_embeddings();
  auto helper = std::make_shared<FakeEmbeddingHelper>();
  pool->set_embedding_helper_factory([helper] { return helper; });
  helper->during_embed = [] {
    // The model providers cannot change while the warm-up runs.
    EXPECT_FALSE(llm_provider::model_selection_lock().try_lock());
  };
  now += 10s;
  auto warmed = warm_embedding_engine(*core_component, context);
  ASSERT_TRUE(warmed.has_value()) << warmed.error().full_text();
  EXPECT_EQ(helper->texts, std::vector<std::string>{"query: warmup"});
  EXPECT_EQ(helper->starts, 1);
  EXPECT_TRUE(helper->running);  // kept for the first search
  auto slot = pool->embedding_slots().at(0);
  EXPECT_EQ(slot->last_use(), now);
  EXPECT_EQ(slot->in_flight(), 0u);
  EXPECT_FALSE(slot->locked_for_call());
  EXPECT_EQ(traces, std::vector<std::string>{"embedding"});
  EXPECT_EQ(outcomes, std::vector<std::string>{"ok"});
  EXPECT_TRUE(llm_provider::model_selection_lock().try_lock());
  llm_provider::model_selection_lock().unlock();
}

TEST_F(LaunchLoops, WarmUpFailures) {
  auto helper = std::make_shared<FakeEmbeddingHelper>();
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* error;
  } cases[] = {
      {"no embedding model", [] {}, "Embedding model not installed"},
      {"memo indexing",
       [&] {
         enable_cloud_embeddings();
         semantic_index::set_memo_indexing_running(true);
       },
       "Embedding engine busy (memo indexing). Try again in a moment."},
      {"no slot can be made", [&] { enable_cloud_embeddings(); }, "No embedding slot available (limit reached)"},
      {"slot limit 0",
       [&] {
         enable_cloud_embeddings();
         slot_settings.max_embedding_slots = 0;
         pool->set_embedding_helper_factory([helper] { return helper; });
       },
       "No embedding slot available (limit reached)"},
      {"the slot holds no helper",
       [&] {
         enable_cloud_embeddings();
         (void)pool->add_embedding_slot(nullptr);
       },
       "Embedding slot 0 has no loaded model"},
      {"a call runs on the slot",
       [&] {
         enable_cloud_embeddings();
         (void)pool->embedding_slots().at(0)->begin_call("search");
       },
       "Embedding slot 0 is busy: another task is using this model"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    outcomes.clear();
    auto warmed = warm_embedding_engine(*core_component, context);
    ASSERT_FALSE(warmed.has_value());
    EXPECT_EQ(warmed.error().message(), c.error);
    EXPECT_EQ(outcomes, std::vector<std::string>{c.error});
    settings::cloud_model_list().replace({});
    semantic_index::set_memo_indexing_running(false);
    slot_settings = {};
  }
  EXPECT_EQ(helper->embeds, 0);
}

// While another call holds the slot's call lock, the warm-up waits for it instead of giving up.
TEST_F(LaunchLoops, WarmUpWaitsForTheSlotsCallLock) {
  enable_cloud_embeddings();
  auto helper = std::make_shared<FakeEmbeddingHelper>();
  auto slot = pool->add_embedding_slot(helper);
  ASSERT_TRUE(slot->try_lock_for_call());
  core::Result<void> warmed = core::fail("not run");
  std::atomic<bool> ended{false};
  std::thread warm_up([&] {
    warmed = warm_embedding_engine(*core_component, context);
    ended = true;
  });
  while (slot->call_lock_waiters() == 0 && !ended) std::this_thread::yield();
  const bool waited = !ended;
  EXPECT_EQ(helper->embeds, 0);
  slot->unlock_after_call();
  warm_up.join();
  EXPECT_TRUE(waited) << "the warm-up ended without waiting for the call lock";
  ASSERT_TRUE(warmed.has_value()) << warmed.error().full_text();
  EXPECT_EQ(helper->texts, std::vector<std::string>{"query: warmup"});
  EXPECT_FALSE(slot->locked_for_call());
}

// A helper whose slot was marked for retirement, or whose model route changed, during the warm-up is stopped
// afterwards instead of being kept for the first search.
TEST_F(LaunchLoops, WarmUpStopsTheHelperOfARetiringSlotOrAChangedRoute) {
  enable_cloud_embeddings();
  struct Case {
    const char* name;
    std::function<void(slots::EmbeddingSlot&, FakeEmbeddingHelper&)> during_embed;
  } cases[] = {
      {"slot marked for retirement", [](slots::EmbeddingSlot& slot, FakeEmbeddingHelper&) { slot.mark_retiring(); }},
      {"model route changed", [](slots::EmbeddingSlot&, FakeEmbeddingHelper& helper) { helper.interrupted = true; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    queue_manager::CoreComponent state(queue, std::make_shared<slots::SlotPool>([this] { return now; }));
    auto helper = std::make_shared<FakeEmbeddingHelper>();
    auto slot = state.slots->add_embedding_slot(helper);
    helper->during_embed = [&] { c.during_embed(*slot, *helper); };
    ASSERT_TRUE(warm_embedding_engine(state, context).has_value());
    EXPECT_EQ(helper->embeds, 1);
    EXPECT_FALSE(helper->running);
  }
}

TEST_F(LaunchLoops, WarmUpThreadBodyEndsSilentlyWithoutUsableEmbeddings) {
  context.collect_model_status = [] { return semantic_index::ModelStatus{}; };
  warm_up_embedding_engine(context);
  EXPECT_TRUE(traces.empty());
  // A local embedding model without the helper program does not count either.
  fs::create_directories(root_ / "models");
  std::ofstream(root_ / "models" / "embedding.gguf") << "x";
  context.collect_model_status = semantic_index::collect_model_status;
  EXPECT_FALSE(semantic_index::collect_model_status().can_use_semantic_search);
  warm_up_embedding_engine(context);
  EXPECT_TRUE(traces.empty());
  // Usable, but without the application state: no warm-up.
  enable_cloud_embeddings();
  state_available = false;
  warm_up_embedding_engine(context);
  EXPECT_TRUE(traces.empty());
}

TEST_F(LaunchLoops, WarmUpIsTracedInTheDiagnosticsStoreByDefault) {
  context.begin_operation_trace = begin_runtime_operation_trace;
  enable_cloud_embeddings();
  semantic_index::set_memo_indexing_running(true);
  const auto before = runtime_diagnostics::diagnostics_store().recent_operations().size();
  auto warmed = warm_embedding_engine(*core_component, context);
  ASSERT_FALSE(warmed.has_value());
  const auto recent = runtime_diagnostics::diagnostics_store().recent_operations();
  const std::size_t kept = runtime_diagnostics::DiagnosticsStore::kMaxRecentOperations;
  ASSERT_EQ(recent.size(), std::min(before + 1, kept));
  EXPECT_EQ(recent.back().at("kind"), "embedding");
  EXPECT_EQ(recent.back().at("outcome"), "model_busy");
  EXPECT_TRUE(recent.back().contains("elapsedMs"));
  EXPECT_TRUE(runtime_diagnostics::snapshot_active_operations().empty());
}

// --- the threads ---

TEST_F(LaunchLoops, LaunchThreadsRunUntilStoppedAndTheWarmUpRunsOnce) {
  enable_cloud_embeddings();
  auto helper = std::make_shared<FakeEmbeddingHelper>();
  pool->set_embedding_helper_factory([helper] { return helper; });
  queue->add_task({"waiting", false, false});
  context.reaper_interval = 1ms;
  context.pump_interval = 1ms;
  context.idle_prefix_interval = 1ms;

  llm_idle::IdleLoopContext idle;
  idle.recording = std::make_shared<audio::RecordingState>();
  idle.queue = queue;
  idle.activity = std::make_shared<llm_provider::LlmActivity>();
  idle.prefix_state = std::make_shared<llm_idle::IdlePrefixStateCell>();
  idle.guard = std::make_shared<llm_prefix_disk::PrefixPreparationGuard>();
  idle.read_app_state = context.read_app_state;
  idle.slot_settings = context.slot_settings;

  {
    state::LaunchThreads threads;
    start_slot_reaper_and_queue_pump(threads, context);
    start_embedding_warmup_and_llm_idle_prefix(threads, context, std::move(idle));
    EXPECT_EQ(threads.thread_names(),
              (std::vector<std::string>{"slot-reaper", "queue-pump", "embedding-warmup", "llm-idle-prefix"}));
    await_at_least(passes, 3);
    await_at_least(settings_reads, 3);
    await_at_least(helper->embeds, 1);
    threads.stop();
  }
  EXPECT_GE(passes, 3);
  EXPECT_GE(settings_reads, 3);
  EXPECT_GE(standby_loads, 1);
  EXPECT_EQ(helper->embeds, 1);  // one attempt, then the thread ends
}

}  // namespace
}  // namespace quillet::app
