#include "state/app_state.h"

#include <shared_mutex>
#include <utility>

#include "platform/shell.h"
#include "settings/app_settings.h"

namespace quillet::state {

namespace {

std::shared_mutex g_mutex;
std::shared_ptr<AppState> g_state;

}  // namespace

std::shared_ptr<AppState> build_app_state(const settings::AppSettings& settings,
                                          std::shared_ptr<transcription::AudioProcessor> processor,
                                          mcp::McpToolRegistry tools) {
  auto state = std::make_shared<AppState>();
  state->core = std::make_shared<ProcessingCore>();
  state->recording = std::make_shared<audio::RecordingState>();
  state->sessions = std::make_shared<review_history::SessionRegistry>();
  state->shortcuts = std::make_shared<Shortcuts>(settings.focus_on_recording, settings.focus_on_complete);
  state->session_state_lock = std::make_shared<std::mutex>();
  state->app_context = std::make_shared<events::WriteOnceCell<AppContext>>();
  state->mcp_tools = std::make_shared<const mcp::McpToolRegistry>(std::move(tools));
  state->agent_runs = std::make_shared<agent_task::AgentRuns>(state->session_state_lock);
  state->registry_map = std::make_shared<RegistryMap>();
  state->launch_threads = std::make_shared<LaunchThreads>();
  if (processor) transcription::install_audio_processor(state->core->processor, std::move(processor));
  return state;
}

bool register_app_state(platform::App& app, std::shared_ptr<AppState> state) {
  if (!app.manage<AppState>(state)) return false;
  std::shared_ptr<AppState> previous;
  {
    std::unique_lock guard(g_mutex);
    previous = std::exchange(g_state, std::move(state));
  }
  return true;
}

core::Result<std::shared_ptr<AppState>> read_app_state() {
  std::shared_lock guard(g_mutex);
  if (!g_state) return core::fail("Application state is not available");
  return g_state;
}

core::Result<std::shared_ptr<queue_manager::CoreComponent>> read_app_state_core() {
  std::shared_lock guard(g_mutex);
  if (!g_state) return core::fail("Application state is not available");
  return g_state->core;
}

}  // namespace quillet::state
