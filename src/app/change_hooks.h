// Installing the process-wide change hooks (events/change_hooks.h) on the running application.
#pragma once

namespace quillet::platform {
class App;
}
namespace quillet::events {
class ChangeHooks;
}
namespace quillet::agent_task {
struct AgentRuns;
}

namespace quillet::app {

// Installs the three hooks into `hooks` (the process's by default), in the order memo embedding, memos-changed,
// documents-saved, each holding its own handle of `app`:
//  - memo embedding: starts the indexing of the memo through the registered application state (whose absence
//    ends the process), without forcing; a start failure is discarded. Also stored in the hook slot of
//    `agent_runs` when given.
//  - memos-changed and documents-saved: send "memos-changed" and "documents-saved" with a null payload to the
//    web views; an emission error is dropped.
// The first two cells keep a hook installed before; the documents-saved hook replaces the earlier one.
void install_change_hooks(platform::App& app, agent_task::AgentRuns* agent_runs = nullptr);
void install_change_hooks(platform::App& app, agent_task::AgentRuns* agent_runs, events::ChangeHooks& hooks);

}  // namespace quillet::app
