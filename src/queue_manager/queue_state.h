// The task queue's state and the processing core of the application state (speech-processor slot, task queue,
// model slot pool). Tasks, their workers, dispatch and rescue arrive with the task queue; at start-up the queue
// is empty.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "slots/slot_pool.h"
#include "transcription/audio_processor.h"

namespace quillet::db {
class AppDatabase;
}

namespace quillet::queue_manager {

// One queued task as the observers see it: waiting (neither active nor paused), dispatched (active), or paused.
struct QueuedTask {
  std::string session_id;
  bool active = false;
  bool paused = false;
  bool has_worker = false;

  bool operator==(const QueuedTask&) const = default;
};

class QueueManager {
 public:
  // The tasks in queue order, copied under the queue's lock.
  std::vector<QueuedTask> observe() const {
    std::lock_guard guard(mutex_);
    return tasks_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<QueuedTask> tasks_;
};

// The processing core: component 0 of the application state.
struct CoreComponent {
  transcription::ProcessorSlot processor;
  QueueManager queue;
  slots::SlotPool slot_pool;
};

// The observed queue of `core`: its tasks in queue order.
std::vector<QueuedTask> observe_queue_state(const CoreComponent& core);

// Sets the scheduler's limits once at start-up, after the application state is registered: the slot pool's
// limits become the speech and LLM slot counts of the settings in `database` (the default settings when they
// cannot be read). The pools are empty at start-up, so there is nothing to retire or recompute yet.
void init_scheduler_limits(CoreComponent& core, db::AppDatabase& database);

}  // namespace quillet::queue_manager
