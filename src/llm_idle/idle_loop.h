// The "llm-idle-prefix" background work: while nobody uses the models, the loaded LLM helper prepares the
// prompt prefixes of idle_prefix_specs() one per turn, so that later requests beginning with them answer
// sooner. Every 250 ms a turn checks that the application is idle (no recording or processing session, no
// queued work, no LLM call for 3 seconds, no busy model slot, no memory pressure) and, if so, sends one
// preparation request. Any real LLM use (a new activity generation), a model reload (a new slot load
// generation) or a changed prefix list starts the list again.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"
#include "llm_idle/prefix_specs.h"
#include "llm_provider/activity.h"
#include "queue_manager/manager.h"
#include "slots/slot_settings.h"

namespace quillet::audio {
struct RecordingState;
}
namespace quillet::llm_prefix_disk {
class PrefixPreparationGuard;
}

namespace quillet::llm_idle {

inline constexpr std::chrono::milliseconds kIdleTurnInterval{250};
inline constexpr std::chrono::seconds kMinimumIdle{3};
inline constexpr std::chrono::seconds kFailureRetryWait{60};

// The idle turn of an LlmActivity, held while a turn prepares; releasing it clears the flag.
class IdleTurn {
 public:
  explicit IdleTurn(llm_provider::LlmActivity& activity) : activity_(&activity) {}
  IdleTurn(IdleTurn&& other) noexcept : activity_(std::exchange(other.activity_, nullptr)) {}
  IdleTurn& operator=(IdleTurn&&) = delete;
  ~IdleTurn() {
    if (activity_ != nullptr) activity_->clear_idle_turn();
  }

 private:
  llm_provider::LlmActivity* activity_;
};

// The idle turn when no LLM call runs, at least `minimum_idle` whole seconds have passed since the last LLM
// activity, and nobody holds the turn; none otherwise.
std::optional<IdleTurn> try_begin_llm_idle(llm_provider::LlmActivity& activity, std::chrono::seconds minimum_idle);

// The progress of the current preparation cycle.
struct IdlePrefixState {
  std::string key;                      // preparation key of the cycle; empty at first
  std::vector<std::string> signatures;  // of the cycle's prefix list
  std::vector<std::string> done;        // cache ids of completed preparations, without repeats
  std::optional<llm_provider::LlmActivity::TimePoint> retry_at;  // no preparation before this time
  std::size_t next = 0;                 // index of the next prefix to prepare
};

// One per application state (the idle loop, which the state's launch threads run once, owns it); a turn only
// tries its lock.
struct IdlePrefixStateCell {
  std::mutex mutex;
  IdlePrefixState state;
};

// The shared application state as the background work reads it: the processing core of the registered state,
// or "Application state is not available" before start-up registered one.
using ReadAppState = std::function<core::Result<std::shared_ptr<queue_manager::CoreComponent>>()>;

// True under memory pressure as the platform's system facts report it (warning or critical level); a level that
// cannot be read is no pressure.
bool system_memory_pressure();

// What the idle turns work on. The five components (all required) are the application state's; each hook starts
// as the service named beside it, and tests replace some.
struct IdleLoopContext {
  IdleLoopContext();

  std::shared_ptr<audio::RecordingState> recording;
  std::shared_ptr<queue_manager::QueueManager> queue;
  std::shared_ptr<llm_provider::LlmActivity> activity;  // its clock is the loop's clock
  std::shared_ptr<IdlePrefixStateCell> prefix_state;
  std::shared_ptr<llm_prefix_disk::PrefixPreparationGuard> guard;
  PrefixSources sources;  // see default_prefix_sources()

  ReadAppState read_app_state;                                                    // state::read_app_state_core
  std::function<slots::SlotSettings()> slot_settings;                             // slots::cached_slot_settings
  std::function<bool()> local_llm_required;                                       // settings::local_llm_required
  std::function<bool()> memory_pressure;                                          // system_memory_pressure
  std::function<core::Result<void>(std::vector<std::string>)> register_prepared;  // register_prepared_prefix_caches
  // runtime_diagnostics::record_runtime_diagnostic
  std::function<void(const nlohmann::json&)> record_runtime_diagnostic;
  std::function<void()> coordinate_queue;                                         // no pass
};

// How one turn ended.
enum class IdleTurnEnd {
  RecordingRunning,     // a recording or processing session runs
  QueueBusy,            // a task is active or waits for dispatch
  NoAppState,           // the application state is not available
  GuardHeld,            // someone else prepares prefixes
  ModelSelectionHeld,   // the model providers are being changed
  NotWanted,            // no standby slots kept, or no local LLM required
  NotIdle,              // an LLM call runs or ran within the last 3 seconds, or the turn is held
  SlotBusy,             // a model slot of some class is busy
  StateLocked,          // the preparation state is locked
  NoLoadedSlot,         // no LLM slot holds a usable model
  NothingToDo,          // waiting after a failure, or every prefix of the cycle is prepared
  MemoryPressure,
  SlotUnavailable,      // the slot is locked for a call, has calls in flight, or refused the call
  NoBackend,            // the slot holds no backend
  PutBackUnused,        // LLM use began meanwhile, or the backend runs in another mode: nothing was sent
  NotApplicable,        // the backend is not the local helper
  Failed,               // the request failed; the backend was stopped
  Incomplete,           // the helper prepared part of the prefix; the same prefix comes again
  Prepared,             // the prefix was prepared
  HandOverFailed,       // the cycle's cache ids could not be handed to the prefix store; the backend was stopped
};

// One turn. After the turn has released everything it held, a turn that reached the request (or found the
// backend not applicable) and did not fail runs one queue coordination pass when a task waits for dispatch.
IdleTurnEnd run_idle_prefix_turn(IdleLoopContext& context);

// The body of the thread "llm-idle-prefix": sleeps `interval` before every turn, until `stop` is requested.
void run_llm_idle_prefix_loop(IdleLoopContext context, std::stop_token stop,
                              std::chrono::milliseconds interval = kIdleTurnInterval);

}  // namespace quillet::llm_idle
