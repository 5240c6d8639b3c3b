#include "app/launch_threads.h"

#include <utility>

#include "platform/shell.h"
#include "state/app_state.h"
#include "state/launch_threads.h"

namespace quillet::app {

LaunchContext launch_context(const std::shared_ptr<platform::App>& app, const state::AppState& state) {
  LaunchContext context;
  context.app = app;
  context.core = state.core;
  return context;
}

llm_idle::IdleLoopContext idle_loop_context(const state::AppState& state, const LaunchContext& context) {
  llm_idle::IdleLoopContext idle;
  idle.recording = state.recording;
  idle.queue = state.core->queue;
  idle.activity = state.core->llm_activity;
  idle.prefix_state = std::make_shared<llm_idle::IdlePrefixStateCell>();
  idle.guard = state.core->prefix_guard;
  idle.coordinate_queue = [app = context.app, core = context.core, coordinate = context.coordinate_queue] {
    if (auto running = app.lock()) coordinate(*running, *core);
  };
  return idle;
}

void start_slot_reaper_and_queue_pump(state::LaunchThreads& threads, const LaunchContext& context) {
  threads.start("slot-reaper", [ctx = context](std::stop_token stop) mutable {
    reap_idle_model_slots(std::move(ctx), std::move(stop));
  });
  threads.start("queue-pump", [ctx = context](std::stop_token stop) mutable {
    run_queue_pump(std::move(ctx), std::move(stop));
  });
}

void start_embedding_warmup_and_llm_idle_prefix(state::LaunchThreads& threads, const LaunchContext& context,
                                                llm_idle::IdleLoopContext idle) {
  // The warm-up runs once and ends; it does not wait on the stop token.
  threads.start("embedding-warmup", [ctx = context](std::stop_token) mutable { warm_up_embedding_engine(ctx); });
  threads.start("llm-idle-prefix",
                [idle = std::move(idle), interval = context.idle_prefix_interval](std::stop_token stop) mutable {
                  llm_idle::run_llm_idle_prefix_loop(std::move(idle), std::move(stop), interval);
                });
}

void start_slot_reaper_and_queue_pump(std::shared_ptr<platform::App> app) {
  auto registered = app->state<state::AppState>();
  start_slot_reaper_and_queue_pump(*registered->launch_threads, launch_context(app, *registered));
}

void start_embedding_warmup_and_llm_idle_prefix(std::shared_ptr<platform::App> app) {
  auto registered = app->state<state::AppState>();
  const LaunchContext context = launch_context(app, *registered);
  start_embedding_warmup_and_llm_idle_prefix(*registered->launch_threads, context,
                                             idle_loop_context(*registered, context));
}

}  // namespace quillet::app
