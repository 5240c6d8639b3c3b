// The launch threads of the application: "slot-reaper" (loads the standby models once, then every 30 seconds
// retires model slots idle for 180 seconds and restores the standby models), "queue-pump" (every 15 seconds
// lets the queue coordinator dispatch waiting tasks), "embedding-warmup" (one warm-up embedding, which starts
// the embedding helper ahead of the first semantic search, then it ends) and "llm-idle-prefix" (the idle
// prompt-prefix preparation of llm_idle/idle_loop.h).
//
// The setup step starts them (launch_threads.h) into the launch threads owner of the application state, which
// keeps them for the life of the process. The loops sleep on the owner's stop token: a stop request ends them
// at their next sleep.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string_view>

#include "core/error.h"
#include "llm_idle/idle_loop.h"
#include "queue_manager/manager.h"
#include "semantic_index/model_status.h"
#include "slots/slot_settings.h"

namespace quillet::platform {
class App;
}

namespace quillet::app {

inline constexpr std::chrono::seconds kSlotReaperInterval{30};
inline constexpr std::chrono::seconds kQueuePumpInterval{15};
inline constexpr std::chrono::seconds kIdleSlotLimit{180};
inline constexpr std::string_view kWarmupQuery = "query: warmup";

// An operation trace of the diagnostics store: begun with its kind, finished once with none (success) or the
// error text. Dropping an unfinished one ends it without a record.
using FinishOperationTrace = std::move_only_function<void(std::optional<std::string_view> error)>;
using BeginOperationTrace = std::function<FinishOperationTrace(std::string_view kind)>;

// An operation trace {"kind": kind} of the process's diagnostics store: registered among the active operations
// while it runs; finishing it adds "elapsedMs" and "outcome" and moves it to the recent operations.
FinishOperationTrace begin_runtime_operation_trace(std::string_view kind);

// What the launch threads work on. `core` (the application state's processing core) is required. `app` is weak,
// since the application owns the state that owns the threads: once it is gone, nothing is sent and no pass runs.
// Each hook starts as the service named beside it; tests replace some.
struct LaunchContext {
  LaunchContext();

  std::weak_ptr<platform::App> app;
  std::shared_ptr<queue_manager::CoreComponent> core;

  llm_idle::ReadAppState read_app_state;                              // state::read_app_state_core
  std::function<slots::SlotSettings()> slot_settings;                 // slots::cached_slot_settings
  std::function<semantic_index::ModelStatus()> collect_model_status;  // semantic_index::collect_model_status
  // One coordinator pass with no triggering session.                   queue_manager::coordinate_queue
  std::function<void(platform::App&, const queue_manager::CoreComponent&)> coordinate_queue;
  // queue_manager::emit_queue_updated
  std::function<void(platform::App&, const queue_manager::CoreComponent&)> emit_queue_updated;
  BeginOperationTrace begin_operation_trace;  // begin_runtime_operation_trace

  std::chrono::milliseconds reaper_interval = kSlotReaperInterval;
  std::chrono::milliseconds pump_interval = kQueuePumpInterval;
  std::chrono::milliseconds idle_prefix_interval = llm_idle::kIdleTurnInterval;
};

// --- slot-reaper ---

// Once at the start: keep_standby_models when the application state is available.
void prepare_standby_models(LaunchContext& context);
// One cycle after the sleep: skipped (0) without the application state; otherwise retires the speech, LLM and
// embedding slots idle for kIdleSlotLimit (keeping a standby slot as the settings say), restores the standby
// models, and when slots were released logs "Reaped idle model slots" and sends the queue snapshot. Returns
// the number of slots released.
std::size_t run_slot_reaper_cycle(LaunchContext& context);
// The body of "slot-reaper".
void reap_idle_model_slots(LaunchContext context, std::stop_token stop);

// --- queue-pump ---

// One cycle: when a task of the application state's queue is neither active nor paused and the application
// still runs, one coordinator pass. True when a pass ran.
bool run_queue_pump_cycle(LaunchContext& context);
// The body of "queue-pump".
void run_queue_pump(LaunchContext context, std::stop_token stop);

// --- embedding-warmup ---

// One warm-up embedding of kWarmupQuery on the first embedding slot (made when the pool has none and the slot
// limit allows), holding the shared side of the model-selection lock throughout and traced as an "embedding"
// operation. The call waits for the slot's call lock; the helper then keeps running for the first search,
// unless the slot was marked for retirement or the helper's model route changed, which stop it. Fails with
// "Embedding model not installed" (no cloud embeddings, and the local model or the LLM helper program missing),
// "Embedding engine busy (memo indexing). Try again in a moment.", "No embedding slot available (limit
// reached)" (no slot and none can be made), the slot's busy error ("Embedding slot 0 is busy: another task is
// using this model", a call is in flight once the lock is obtained), its no-model error ("Embedding slot 0 has
// no loaded model", the slot holds no helper), "Model slot is retiring", or the helper's error.
core::Result<void> warm_embedding_engine(const queue_manager::CoreComponent& core, const LaunchContext& context);
// The body of "embedding-warmup": ends silently when embeddings are not usable; otherwise warms up and logs the
// outcome.
void warm_up_embedding_engine(LaunchContext& context);

}  // namespace quillet::app
