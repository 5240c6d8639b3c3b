#include "llm_idle/idle_loop.h"

#include <algorithm>
#include <condition_variable>
#include <shared_mutex>

#include <nlohmann/json.hpp>

#include "audio/recording_state.h"
#include "llm_prefix_disk/prefix_store.h"
#include "llm_provider/backend.h"
#include "llm_provider/model_selection.h"
#include "platform/system_facts.h"
#include "runtime_diagnostics/diagnostics_store.h"
#include "settings/cloud_models.h"
#include "slots/pool.h"
#include "state/app_state.h"

namespace quillet::llm_idle {

namespace {

using Clock = std::chrono::steady_clock;

// Releases the guard when the turn ends.
struct GuardHold {
  llm_prefix_disk::PrefixPreparationGuard& guard;
  ~GuardHold() { guard.release(); }
};

// The slot's call lock and its call, released in this order when the turn ends: the call first, then the lock.
struct SlotCallLockHold {
  slots::LlmSlot& slot;
  ~SlotCallLockHold() { slot.unlock_after_call(); }
};
struct SlotCallHold {
  slots::LlmSlot& slot;
  ~SlotCallHold() { slots::end_llm_slot_call(slot); }
};

struct LockedTurn {
  IdleTurnEnd end;
  bool reached_request = false;  // the outcome handling ran without a failure of the request
};

// The part of a turn that holds something: the preparation guard, the shared model-selection lock, the idle
// turn, the preparation state and the slot's call, from the checks that the turn is wanted and idle to the
// request and its outcome. Everything taken here is released when it returns.
LockedTurn run_locked(IdleLoopContext& context, slots::SlotPool& pool) {
  auto& guard = *context.guard;
  if (!guard.try_acquire()) return {IdleTurnEnd::GuardHeld};
  GuardHold guard_hold{guard};
  std::shared_lock selection(llm_provider::model_selection_lock(), std::try_to_lock);
  if (!selection.owns_lock()) return {IdleTurnEnd::ModelSelectionHeld};

  const auto settings = context.slot_settings();
  const bool local_llm = context.local_llm_required();
  if (!settings.keep_standby_slots || !local_llm) return {IdleTurnEnd::NotWanted};

  auto& activity = *context.activity;
  auto turn = try_begin_llm_idle(activity, kMinimumIdle);
  if (!turn) return {IdleTurnEnd::NotIdle};

  for (auto slot_class : {slots::SlotClass::Asr, slots::SlotClass::Llm, slots::SlotClass::Embedding}) {
    if (slots::pool_has_busy_slot(pool, slot_class)) return {IdleTurnEnd::SlotBusy};
  }
  std::unique_lock state_lock(context.prefix_state->mutex, std::try_to_lock);
  if (!state_lock.owns_lock()) return {IdleTurnEnd::StateLocked};
  auto& state = context.prefix_state->state;

  std::shared_ptr<slots::LlmSlot> slot;
  for (auto& candidate : pool.llm_slots()) {
    if (slots::llm_slot_in_use(*candidate) && !candidate->busy()) {
      slot = std::move(candidate);
      break;
    }
  }
  if (!slot) return {IdleTurnEnd::NoLoadedSlot};

  auto specs = idle_prefix_specs(context.sources);
  std::vector<std::string> signatures;
  signatures.reserve(specs.size());
  for (const auto& spec : specs) signatures.push_back(prefix_signature(spec));
  auto key = preparation_key(slot->model_identity(), slot->load_generation(), activity.generation());
  if (key != state.key || signatures != state.signatures) {
    if (signatures != state.signatures) state.retry_at.reset();
    state.key = std::move(key);
    state.signatures = std::move(signatures);
    state.next = 0;
    state.done.clear();
  }

  if ((state.retry_at && activity.now() < *state.retry_at) || state.next >= specs.size())
    return {IdleTurnEnd::NothingToDo};
  if (context.memory_pressure()) return {IdleTurnEnd::MemoryPressure};

  if (!slot->try_lock_for_call()) return {IdleTurnEnd::SlotUnavailable};
  SlotCallLockHold lock_hold{*slot};
  if (slot->in_flight() > 0) return {IdleTurnEnd::SlotUnavailable};
  if (!slots::begin_llm_slot_call(*slot, std::nullopt)) return {IdleTurnEnd::SlotUnavailable};
  SlotCallHold call_hold{*slot};
  auto backend = slot->take_backend();
  if (!backend) return {IdleTurnEnd::NoBackend};

  LockedTurn result{IdleTurnEnd::PutBackUnused};
  if (activity.busy() == 0 && backend->route_mark() == 0) {
    auto outcome = prepare_prompt_prefix(*backend, specs[state.next]);
    if (std::holds_alternative<NotApplicable>(outcome)) {
      ++state.next;
      state.retry_at.reset();
      result = {IdleTurnEnd::NotApplicable, true};
    } else if (std::holds_alternative<core::Error>(outcome)) {
      state.retry_at = activity.now() + kFailureRetryWait;
      context.record_runtime_diagnostic(nlohmann::json{{"kind", "llmIdlePreparation"}, {"outcome", "failed"}});
      // The slot stays without a model; the pool loads one again when it is next needed.
      backend->stop();
      return {IdleTurnEnd::Failed};
    } else {
      const auto& preparation = std::get<llm_provider::PrefixPreparation>(outcome);
      result = {IdleTurnEnd::Incomplete, true};
      if (preparation.complete) {
        result.end = IdleTurnEnd::Prepared;
        const auto& id = preparation.cache_id;
        if (id && std::find(state.done.begin(), state.done.end(), *id) == state.done.end()) state.done.push_back(*id);
        ++state.next;
        state.retry_at.reset();
        if (state.next == specs.size() && !state.done.empty()) {
          auto registered = context.register_prepared(state.done);
          if (!registered) {
            backend->stop();
            return {IdleTurnEnd::HandOverFailed, true};
          }
        }
      }
    }
  }

  if (slot->retiring() || backend->route_interrupted()) {
    backend->stop();
  } else {
    slot->return_backend(std::move(backend));
  }
  slot->record_use(pool.now());
  return result;
}

}  // namespace

bool system_memory_pressure() {
  auto level = platform::system_facts()->memory_pressure_level();
  return level && (*level & (platform::kMemoryPressureWarning | platform::kMemoryPressureCritical)) != 0;
}

IdleLoopContext::IdleLoopContext()
    : read_app_state(state::read_app_state_core),
      slot_settings(slots::cached_slot_settings),
      local_llm_required(settings::local_llm_required),
      memory_pressure(system_memory_pressure),
      register_prepared(llm_prefix_disk::register_prepared_prefix_caches),
      record_runtime_diagnostic(runtime_diagnostics::record_runtime_diagnostic),
      coordinate_queue([] {}) {}

std::optional<IdleTurn> try_begin_llm_idle(llm_provider::LlmActivity& activity, std::chrono::seconds minimum_idle) {
  if (activity.busy() != 0) return std::nullopt;
  const auto idle = activity.now() - activity.last_activity();
  if (std::chrono::floor<std::chrono::seconds>(idle) < minimum_idle) return std::nullopt;
  if (!activity.try_set_idle_turn()) return std::nullopt;
  return IdleTurn(activity);
}

IdleTurnEnd run_idle_prefix_turn(IdleLoopContext& context) {
  if (!context.recording->running_sessions.empty()) return IdleTurnEnd::RecordingRunning;
  if (context.queue->has_active_task() || context.queue->has_waiting_task()) return IdleTurnEnd::QueueBusy;
  auto shared = context.read_app_state();
  if (!shared || !*shared) return IdleTurnEnd::NoAppState;

  auto turn = run_locked(context, *(*shared)->slots);
  if (turn.reached_request && context.queue->has_waiting_task()) context.coordinate_queue();
  return turn.end;
}

void run_llm_idle_prefix_loop(IdleLoopContext context, std::stop_token stop, std::chrono::milliseconds interval) {
  std::mutex mutex;
  std::condition_variable_any wake;
  for (;;) {
    {
      std::unique_lock lock(mutex);
      wake.wait_for(lock, stop, interval, [] { return false; });
    }
    if (stop.stop_requested()) return;
    (void)run_idle_prefix_turn(context);
  }
}

}  // namespace quillet::llm_idle
