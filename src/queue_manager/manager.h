// The task queue: one task per session id (recordings, file and text processing, agent runs, embedding
// updates), each active (it holds its model slots and has, or is getting, a worker) or waiting, and possibly
// paused by the user. Worker threads register themselves under their session while they run.
//
// The queue holds the tasks with their active and paused flags and the worker registrations, gives the
// observed view of the queue, and its coordinator pass rescues active tasks that nothing runs for. It has no
// admission checks, no ordering by task class, and no activation or worker start: no pass activates a task,
// and queue order is submission order.
//
// The queue lives in the processing core of the application state beside the model slot pool, which the
// coordinator pass and the queue snapshot also read; CoreComponent is the part of that core they work on. The
// speech processor is not part of it: the application state keeps it beside the queue (state::ProcessingCore).
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/error.h"
#include "core/json/codec.h"

namespace quillet::platform {
class App;
}
namespace quillet::db {
class AppDatabase;
}
namespace quillet::slots {
class SlotPool;
}
namespace quillet::llm_provider {
class LlmActivity;
}
namespace quillet::llm_prefix_disk {
class PrefixPreparationGuard;
}

namespace quillet::queue_manager {

struct QueueTask {
  std::string session_id;
  bool is_active = false;
  bool paused = false;  // a paused task is never activated
};

// One task as the queue shows it: "sessionId", "isActive", "hasWorker" (a worker thread runs for the session)
// and "paused", in this order.
struct ObservedTask {
  std::string session_id;
  bool is_active = false;
  bool has_worker = false;
  bool paused = false;

  bool operator==(const ObservedTask&) const = default;
};
const core::json::RecordSpec& describe(const ObservedTask*);

struct ObservedQueueState {
  std::vector<ObservedTask> tasks;  // in queue order
  std::string timestamp;            // when it was observed: RFC 3339 UTC, whole seconds, "Z"
};

// Two locks: the task list and the worker registrations, always taken in this order.
class QueueManager {
 public:
  // Appends a task; false (and nothing changes) when the session already has one.
  bool add_task(QueueTask task);
  bool remove_task(std::string_view session_id);
  // False when the session has no task.
  bool set_active(std::string_view session_id, bool active);
  bool set_paused(std::string_view session_id, bool paused);

  void register_worker(std::string session_id);
  void unregister_worker(std::string_view session_id);

  ObservedQueueState observe_queue_state() const;

  // Each answered under the task-list lock.
  bool has_active_task() const;
  // A task that is neither active nor paused waits for dispatch.
  bool has_waiting_task() const;

 private:
  mutable std::mutex tasks_mutex_;
  std::vector<QueueTask> tasks_;
  mutable std::mutex state_mutex_;
  std::unordered_set<std::string> workers_;
};

// The queue's part of the processing core (component `core` of the application state): the task queue, the
// model slot pool with its limits, the record of LLM use and the prefix-preparation guard. Each member carries
// its own locks; the component itself never changes once the state is built. The queue and the pool are shared
// handles so that the background threads and the workers keep their own.
struct CoreComponent {
  CoreComponent();
  CoreComponent(std::shared_ptr<QueueManager> queue, std::shared_ptr<slots::SlotPool> slots);

  std::shared_ptr<QueueManager> queue;
  std::shared_ptr<slots::SlotPool> slots;
  std::shared_ptr<llm_provider::LlmActivity> llm_activity;
  std::shared_ptr<llm_prefix_disk::PrefixPreparationGuard> prefix_guard;
};

// Sets the scheduler's limits once at start-up, after the application state is registered: the slot pool's
// limits become the speech and LLM slot counts of the settings in `database` (the default settings when they
// cannot be read). The pools are empty at start-up, so nothing is retired or recomputed.
void init_scheduler_limits(CoreComponent& core, db::AppDatabase& database);

// One coordinator pass. Rescues active tasks that have no worker: each is logged, deactivated and waits again.
// `exclude` names a session that this pass must not activate again. Then sends the queue snapshot.
void coordinate_queue(platform::App& app, const CoreComponent& core, std::optional<std::string_view> exclude);

// Sends "queue-updated": {"tasks": observed tasks, "slots": every model slot (speech, then LLM, then embedding,
// each {"kind", "index", "retiring", "loaded", "busy", "inFlight", "claimed"}), "revision": the next value of a
// process-wide counter (the first snapshot has 1), "timestamp"}. A failure to send is dropped.
void emit_queue_updated(platform::App& app, const CoreComponent& core);

}  // namespace quillet::queue_manager
