// The one application state object: nine shared runtime components that the command handlers, the queue workers
// and the launch threads work on together. The setup step builds it once and registers it with the shell's
// managed state (found by type from any application handle) and in the process-wide slot that read_app_state()
// reads. It does not hold the settings or the database connection.
//
// Each component is reference-counted and carries its own locks; the record itself never changes after
// registration. No two component locks are taken in a fixed order, except that `session_state_lock` is taken
// before the database lock. Beside the nine components the state owns the launch threads, which work on them
// for as long as the state lives.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "agent_task/agent_runs.h"
#include "audio/recording_state.h"
#include "core/error.h"
#include "events/change_hooks.h"
#include "mcp/tool_registry.h"
#include "queue_manager/manager.h"
#include "review_history/session_registry.h"
#include "state/launch_threads.h"
#include "transcription/audio_processor.h"

namespace quillet::platform {
class App;
}
namespace quillet::settings {
struct AppSettings;
}

namespace quillet::state {

// A text under its own lock.
class LockedText {
 public:
  std::string get() const {
    std::lock_guard guard(mutex_);
    return text_;
  }
  void set(std::string text) {
    std::lock_guard guard(mutex_);
    text_ = std::move(text);
  }

 private:
  mutable std::mutex mutex_;
  std::string text_;
};

// A flag under its own lock.
class LockedFlag {
 public:
  explicit LockedFlag(bool value = false) : value_(value) {}
  bool get() const {
    std::lock_guard guard(mutex_);
    return value_;
  }
  void set(bool value) {
    std::lock_guard guard(mutex_);
    value_ = value;
  }

 private:
  mutable std::mutex mutex_;
  bool value_;
};

// The global hotkeys as currently registered (empty until one is registered) and the two focus switches.
struct Shortcuts {
  Shortcuts(bool focus_recording, bool focus_complete)
      : focus_on_recording(focus_recording), focus_on_complete(focus_complete) {}

  LockedText recording_hotkey;
  LockedText template_recording_hotkey;
  LockedText load_file_hotkey;
  LockedText from_text_hotkey;
  LockedFlag focus_on_recording;
  LockedFlag focus_on_complete;
};

// What the queue coordinator and the task workers need to send events and find sessions. The handle is weak:
// the application owns this state, and the entry owns the application for the life of the process.
struct AppContext {
  std::weak_ptr<platform::App> app;
  std::shared_ptr<review_history::SessionRegistry> sessions;
};

// Shared handles under text keys; empty at start-up.
class RegistryMap {
 public:
  void insert(std::string key, std::shared_ptr<void> handle) {
    std::lock_guard guard(mutex_);
    entries_.insert_or_assign(std::move(key), std::move(handle));
  }
  std::shared_ptr<void> get(const std::string& key) const {
    std::lock_guard guard(mutex_);
    auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : found->second;
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<void>> entries_;
};

// The processing core, component `core` of the application state: the queue's part (the task queue, the model
// slot pool, the record of LLM use and the prefix-preparation guard) and the speech-processor slot, empty in
// setup mode. The launch threads and the queue's passes see only the queue's part.
struct ProcessingCore : queue_manager::CoreComponent {
  transcription::ProcessorSlot processor;
};

struct AppState {
  std::shared_ptr<ProcessingCore> core;
  std::shared_ptr<audio::RecordingState> recording;
  std::shared_ptr<review_history::SessionRegistry> sessions;
  std::shared_ptr<Shortcuts> shortcuts;
  std::shared_ptr<std::mutex> session_state_lock;
  // Set once by start-up; a second fill is ignored.
  std::shared_ptr<events::WriteOnceCell<AppContext>> app_context;
  std::shared_ptr<const mcp::McpToolRegistry> mcp_tools;
  std::shared_ptr<agent_task::AgentRuns> agent_runs;
  std::shared_ptr<RegistryMap> registry_map;

  // Created empty; the setup step starts the launch threads into it. Declared last, so that when the state
  // ends the threads are stopped and joined before the components go.
  std::shared_ptr<LaunchThreads> launch_threads;
};

// Builds the nine components empty, with the focus switches of `settings` and the tool registry `tools`, and an
// empty owner of the launch threads; when `processor` is given it goes into the processor slot of `core`.
std::shared_ptr<AppState> build_app_state(const settings::AppSettings& settings,
                                          std::shared_ptr<transcription::AudioProcessor> processor,
                                          mcp::McpToolRegistry tools);

// Registers `state` with the shell's managed state of `app`; an application that holds one already keeps it and
// `state` is dropped (false). A taken state also becomes the one read_app_state() gives.
bool register_app_state(platform::App& app, std::shared_ptr<AppState> state);

// The registered application state, or "Application state is not available" before start-up registered one.
// Safe from any thread.
core::Result<std::shared_ptr<AppState>> read_app_state();

// The processing core of the registered application state, with the same error. The launch threads read the
// state this way: they never hold the state itself, so the state (which owns them) is never released on one of
// them.
core::Result<std::shared_ptr<queue_manager::CoreComponent>> read_app_state_core();

}  // namespace quillet::state
