#include "app/change_hooks.h"

#include <memory>
#include <string>

#include "agent_task/agent_runs.h"
#include "events/change_hooks.h"
#include "platform/shell.h"
#include "queue_manager/embedding_index.h"
#include "shared/events.h"
#include "state/app_state.h"

namespace quillet::app {

void install_change_hooks(platform::App& app, agent_task::AgentRuns* agent_runs) {
  install_change_hooks(app, agent_runs, events::change_hooks());
}

void install_change_hooks(platform::App& app, agent_task::AgentRuns* agent_runs, events::ChangeHooks& hooks) {
  // The hooks hold weak handles: the application owns its state, which holds one of the hooks, and the entry
  // owns the application for the life of the process.
  std::weak_ptr<platform::App> handle = app.weak_from_this();
  events::MemoEmbeddingHook memo_embedding = [handle](std::string_view memo_id) {
    std::shared_ptr<platform::App> running = handle.lock();
    if (!running) return;
    std::shared_ptr<state::AppState> state = running->state<state::AppState>();
    (void)queue_manager::spawn_memo_embedding_index(*running, *state, memo_id, false);
  };
  auto emitter = [handle](const char* event) {
    return [handle, event] {
      if (std::shared_ptr<platform::App> running = handle.lock()) (void)shared::emit_event_to_webviews(*running, event);
    };
  };
  if (agent_runs != nullptr) agent_runs->memo_embedding_hook.set(memo_embedding);
  hooks.set_memo_embedding(std::move(memo_embedding));
  hooks.set_memos_changed(emitter("memos-changed"));
  hooks.set_documents_saved(emitter("documents-saved"));
}

}  // namespace quillet::app
