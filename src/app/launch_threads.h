// The launch threads that keep the model slots, the task queue, the embedding engine and the LLM helper's
// prompt prefixes ready (their loops: launch_loops.h and llm_idle/idle_loop.h). The setup step starts them in
// two steps, once the application state is registered; they work on the state's components and are kept by its
// launch threads owner for the life of the process. A thread that cannot be started is left out without a
// message.
#pragma once

#include <memory>

#include "app/launch_loops.h"
#include "llm_idle/idle_loop.h"

namespace quillet::platform {
class App;
}
namespace quillet::state {
struct AppState;
class LaunchThreads;
}  // namespace quillet::state

namespace quillet::app {

// Starts "slot-reaper" and then "queue-pump" for the application state registered with `app`.
void start_slot_reaper_and_queue_pump(std::shared_ptr<platform::App> app);

// Starts "embedding-warmup" and then "llm-idle-prefix" for the application state registered with `app`. Called
// by the setup step after the clean-up of stale sessions and interrupted agent runs.
void start_embedding_warmup_and_llm_idle_prefix(std::shared_ptr<platform::App> app);

// What the launch threads of `state` work on: its processing core, with a weak handle of `app`.
LaunchContext launch_context(const std::shared_ptr<platform::App>& app, const state::AppState& state);
// What the idle prefix preparation of `state` works on: its recording state, queue, LLM activity record and
// prefix-preparation guard, a preparation state of its own, and the queue coordination of `context`.
llm_idle::IdleLoopContext idle_loop_context(const state::AppState& state, const LaunchContext& context);

// The two steps over an explicit owner and contexts.
void start_slot_reaper_and_queue_pump(state::LaunchThreads& threads, const LaunchContext& context);
void start_embedding_warmup_and_llm_idle_prefix(state::LaunchThreads& threads, const LaunchContext& context,
                                                llm_idle::IdleLoopContext idle);

}  // namespace quillet::app
