#include "app/launch_loops.h"

#include <condition_variable>
#include <mutex>
#include <shared_mutex>

#include "app/log_target.h"
#include "core/log.h"
#include "llm_provider/backend.h"
#include "llm_provider/model_selection.h"
#include "platform/shell.h"
#include "runtime_diagnostics/diagnostics_store.h"
#include "semantic_index/embedding.h"
#include "settings/cloud_models.h"
#include "slots/pool.h"
#include "state/app_state.h"

namespace quillet::app {

namespace {


// Sleeps `interval`, waking early when a stop is requested. True when the loop is to stop.
bool sleep_or_stop(std::stop_token& stop, std::chrono::milliseconds interval) {
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  wake.wait_for(lock, stop, interval, [] { return false; });
  return stop.stop_requested();
}

// The processing core of the shared application state; an error (the cycle is skipped) when it is not there.
core::Result<std::shared_ptr<queue_manager::CoreComponent>> read_state(const LaunchContext& context) {
  auto shared = context.read_app_state();
  if (shared && !*shared) return core::fail("Application state is not available");
  return shared;
}

// Ends a trace once, with the outcome of the warm-up.
class TraceScope {
 public:
  TraceScope(const BeginOperationTrace& begin, std::string_view kind) : finish_(begin(kind)) {}
  void finish(const core::Result<void>& result) {
    if (!finish_) return;
    if (result) {
      finish_(std::nullopt);
    } else {
      const auto text = result.error().full_text();
      finish_(std::string_view(text));
    }
    finish_ = nullptr;
  }

 private:
  FinishOperationTrace finish_;
};

// One warm-up call on `slot`, under its call lock (waited for): refused with the slot's busy error while another
// call is in flight, and with its no-model error when it holds no helper. Afterwards the helper keeps running
// for the first search, unless the slot is retiring or the helper's model route changed meanwhile.
core::Result<void> warm_on_slot(slots::EmbeddingSlot& slot, slots::SlotPool& pool) {
  slot.lock_for_call();
  struct Unlock {
    slots::EmbeddingSlot& slot;
    ~Unlock() { slot.unlock_after_call(); }
  } unlock{slot};
  if (slot.in_flight() > 0) return core::fail(slot.busy_error());
  QUILLET_TRY(slot.begin_call(std::nullopt));
  struct EndCall {
    slots::EmbeddingSlot& slot;
    ~EndCall() { slot.end_call(); }
  } end_call{slot};

  auto helper = slot.helper();
  if (!helper) return core::fail(slot.no_model_error());
  auto outcome = [&]() -> core::Result<void> {
    {
      // The slot shows as loading while the helper starts; every way out of the start clears the mark.
      slot.set_loading(true);
      struct ClearLoading {
        slots::EmbeddingSlot& slot;
        ~ClearLoading() { slots::clear_slot_loading(slot); }
      } clear_loading{slot};
      QUILLET_TRY(semantic_index::start_embedding_helper(*helper));
    }
    QUILLET_TRY(semantic_index::embed_text(*helper, kWarmupQuery));
    return {};
  }();
  if (slot.retiring() || helper->route_interrupted()) helper->stop();
  slot.record_use(pool.now());
  return outcome;
}

}  // namespace

LaunchContext::LaunchContext()
    : read_app_state(state::read_app_state_core),
      slot_settings(slots::cached_slot_settings),
      collect_model_status(semantic_index::collect_model_status),
      coordinate_queue([](platform::App& app, const queue_manager::CoreComponent& core) {
        queue_manager::coordinate_queue(app, core, std::nullopt);
      }),
      emit_queue_updated(queue_manager::emit_queue_updated),
      begin_operation_trace(begin_runtime_operation_trace) {}

FinishOperationTrace begin_runtime_operation_trace(std::string_view kind) {
  runtime_diagnostics::Json::object_t object;
  object["kind"] = std::string(kind);
  return [trace = runtime_diagnostics::begin_operation_trace(std::move(object))](
             std::optional<std::string_view> error) mutable {
    runtime_diagnostics::finish_operation_trace(std::move(trace), error);
  };
}

// --- slot-reaper ---

void prepare_standby_models(LaunchContext& context) {
  auto shared = read_state(context);
  if (shared) slots::keep_standby_models(*(*shared)->slots);
}

std::size_t run_slot_reaper_cycle(LaunchContext& context) {
  auto shared = read_state(context);
  if (!shared) return 0;
  const queue_manager::CoreComponent& state = **shared;
  auto& pool = *state.slots;
  const auto settings = context.slot_settings();
  std::size_t released = slots::retire_asr_slots(pool, kIdleSlotLimit, settings.keep_standby_slots);
  released += slots::retire_llm_slots(pool, kIdleSlotLimit, settings.keep_standby_slots);
  released += slots::retire_embedding_slots(pool, kIdleSlotLimit, settings.keep_standby_slots);
  slots::keep_standby_models(pool);
  if (released > 0) {
    QUILLET_LOG_INFO(kLogTarget, "Reaped idle model slots").field("released", released);
    if (auto app = context.app.lock()) context.emit_queue_updated(*app, state);
  }
  return released;
}

void reap_idle_model_slots(LaunchContext context, std::stop_token stop) {
  prepare_standby_models(context);
  while (!sleep_or_stop(stop, context.reaper_interval)) (void)run_slot_reaper_cycle(context);
}

// --- queue-pump ---

bool run_queue_pump_cycle(LaunchContext& context) {
  if (!context.core->queue->has_waiting_task()) return false;
  auto app = context.app.lock();
  if (!app) return false;
  context.coordinate_queue(*app, *context.core);
  return true;
}

void run_queue_pump(LaunchContext context, std::stop_token stop) {
  while (!sleep_or_stop(stop, context.pump_interval)) (void)run_queue_pump_cycle(context);
}

// --- embedding-warmup ---

core::Result<void> warm_embedding_engine(const queue_manager::CoreComponent& state, const LaunchContext& context) {
  std::shared_lock selection(llm_provider::model_selection_lock());
  TraceScope trace(context.begin_operation_trace, "embedding");
  auto result = [&]() -> core::Result<void> {
    if (!settings::cloud_model_for_kind(cloud::CloudModelKind::Embedding).enabled &&
        !semantic_index::local_embedding_present())
      return core::fail("Embedding model not installed");
    if (semantic_index::memo_indexing_running())
      return core::fail("Embedding engine busy (memo indexing). Try again in a moment.");
    auto slot = state.slots->first_or_new_embedding_slot(context.slot_settings().max_embedding_slots);
    if (!slot) return core::fail("No embedding slot available (limit reached)");
    return warm_on_slot(*slot, *state.slots);
  }();
  trace.finish(result);
  return result;
}

void warm_up_embedding_engine(LaunchContext& context) {
  auto status = context.collect_model_status();
  if (!status.can_use_semantic_search) return;
  auto shared = read_state(context);
  if (!shared) {
    QUILLET_LOG_INFO(kLogTarget, "[Startup] No processor for embedding warmup: {}", shared.error().full_text());
    return;
  }
  auto warmed = warm_embedding_engine(**shared, context);
  if (warmed) {
    QUILLET_LOG_INFO(kLogTarget, "Embedding subprocess warmed up");
  } else {
    QUILLET_LOG_ERROR(kLogTarget, "[Startup] Embedding warmup failed: {}", warmed.error().full_text());
  }
}

}  // namespace quillet::app
