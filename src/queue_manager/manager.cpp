#include "queue_manager/manager.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "core/json/codec_io.h"
#include "core/log.h"
#include "core/time.h"
#include "llm_prefix_disk/prefix_store.h"
#include "llm_provider/activity.h"
#include "platform/shell.h"
#include "settings/settings_store.h"
#include "slots/pool.h"
#include "slots/slot_settings.h"

namespace quillet::queue_manager {

namespace json = core::json;

namespace {

constexpr std::string_view kTarget = "quillet::queue_manager";

struct SlotSnapshot {
  std::string kind;
  std::uint64_t index = 0;
  bool retiring = false;
  bool loaded = false;
  bool busy = false;
  bool in_flight = false;
  bool claimed = false;
};

const json::RecordSpec& describe(const SlotSnapshot*) {
  using R = SlotSnapshot;
  static const auto spec = json::record<R>("SlotSnapshot", json::closed)
                               .field<&R::kind>("kind")
                               .field<&R::index>("index")
                               .field<&R::retiring>("retiring")
                               .field<&R::loaded>("loaded")
                               .field<&R::busy>("busy")
                               .field<&R::in_flight>("inFlight")
                               .field<&R::claimed>("claimed")
                               .build();
  return spec;
}

struct QueueSnapshot {
  std::vector<ObservedTask> tasks;
  std::vector<SlotSnapshot> slots;
  std::uint64_t revision = 0;
  std::string timestamp;
};

const json::RecordSpec& describe(const QueueSnapshot*) {
  using R = QueueSnapshot;
  static const auto spec = json::record<R>("QueueSnapshot", json::closed)
                               .field<&R::tasks>("tasks")
                               .field<&R::slots>("slots")
                               .field<&R::revision>("revision")
                               .field<&R::timestamp>("timestamp")
                               .build();
  return spec;
}

template <class S>
void append_snapshots(std::vector<SlotSnapshot>& out, const std::vector<std::shared_ptr<S>>& slots) {
  std::uint64_t index = 0;
  for (const auto& slot : slots) {
    const bool in_flight = slot->in_flight() > 0 || slot->locked_for_call();
    out.push_back(SlotSnapshot{std::string(slots::slot_class_name(slot->slot_class())), index++, slot->retiring(),
                               in_flight || slot->has_model(), slot->busy(), in_flight,
                               slot->claim_session().has_value()});
  }
}

std::atomic<std::uint64_t> g_snapshot_revision{0};

}  // namespace

const json::RecordSpec& describe(const ObservedTask*) {
  using R = ObservedTask;
  static const auto spec = json::record<R>("ObservedTask", json::closed)
                               .field<&R::session_id>("sessionId")
                               .field<&R::is_active>("isActive")
                               .field<&R::has_worker>("hasWorker")
                               .field<&R::paused>("paused")
                               .build();
  return spec;
}

bool QueueManager::add_task(QueueTask task) {
  std::lock_guard guard(tasks_mutex_);
  auto same = [&](const QueueTask& t) { return t.session_id == task.session_id; };
  if (std::any_of(tasks_.begin(), tasks_.end(), same)) return false;
  tasks_.push_back(std::move(task));
  return true;
}

bool QueueManager::remove_task(std::string_view session_id) {
  std::lock_guard guard(tasks_mutex_);
  auto found = std::find_if(tasks_.begin(), tasks_.end(), [&](const QueueTask& t) { return t.session_id == session_id; });
  if (found == tasks_.end()) return false;
  tasks_.erase(found);
  return true;
}

bool QueueManager::set_active(std::string_view session_id, bool active) {
  std::lock_guard guard(tasks_mutex_);
  for (auto& task : tasks_) {
    if (task.session_id == session_id) {
      task.is_active = active;
      return true;
    }
  }
  return false;
}

bool QueueManager::set_paused(std::string_view session_id, bool paused) {
  std::lock_guard guard(tasks_mutex_);
  for (auto& task : tasks_) {
    if (task.session_id == session_id) {
      task.paused = paused;
      return true;
    }
  }
  return false;
}

void QueueManager::register_worker(std::string session_id) {
  std::lock_guard guard(state_mutex_);
  workers_.insert(std::move(session_id));
}

void QueueManager::unregister_worker(std::string_view session_id) {
  std::lock_guard guard(state_mutex_);
  workers_.erase(std::string(session_id));
}

ObservedQueueState QueueManager::observe_queue_state() const {
  ObservedQueueState state;
  std::lock_guard tasks_guard(tasks_mutex_);
  std::lock_guard state_guard(state_mutex_);
  state.tasks.reserve(tasks_.size());
  for (const auto& task : tasks_) {
    state.tasks.push_back(
        ObservedTask{task.session_id, task.is_active, workers_.contains(task.session_id), task.paused});
  }
  state.timestamp = core::format_utc_seconds(core::utc_now());
  return state;
}

bool QueueManager::has_active_task() const {
  std::lock_guard guard(tasks_mutex_);
  return std::any_of(tasks_.begin(), tasks_.end(), [](const QueueTask& t) { return t.is_active; });
}

bool QueueManager::has_waiting_task() const {
  std::lock_guard guard(tasks_mutex_);
  return std::any_of(tasks_.begin(), tasks_.end(), [](const QueueTask& t) { return !t.is_active && !t.paused; });
}

CoreComponent::CoreComponent()
    : CoreComponent(std::make_shared<QueueManager>(), std::make_shared<slots::SlotPool>()) {}

CoreComponent::CoreComponent(std::shared_ptr<QueueManager> queue, std::shared_ptr<slots::SlotPool> slots)
    : queue(std::move(queue)),
      slots(std::move(slots)),
      llm_activity(std::make_shared<llm_provider::LlmActivity>()),
      prefix_guard(std::make_shared<llm_prefix_disk::PrefixPreparationGuard>()) {}

void init_scheduler_limits(CoreComponent& core, db::AppDatabase& database) {
  auto loaded = settings::load_app_settings(database);
  const auto limits = slots::slot_settings_of(loaded ? *loaded : settings::default_app_settings());
  core.slots->set_limits(slots::SlotLimits{limits.max_asr_slots, limits.max_llm_slots});
}

void coordinate_queue(platform::App& app, const CoreComponent& core, std::optional<std::string_view> exclude) {
  // No pass activates a task, so `exclude` has nothing to hold back.
  (void)exclude;
  for (const auto& task : core.queue->observe_queue_state().tasks) {
    if (!task.is_active || task.has_worker) continue;
    QUILLET_LOG_WARN(kTarget, "Active task has neither worker nor live pipeline token — rescuing dead task")
        .field("session_id", task.session_id);
    core.queue->set_active(task.session_id, false);
  }
  emit_queue_updated(app, core);
}

void emit_queue_updated(platform::App& app, const CoreComponent& core) {
  QueueSnapshot snapshot;
  append_snapshots(snapshot.slots, core.slots->asr_slots());
  append_snapshots(snapshot.slots, core.slots->llm_slots());
  append_snapshots(snapshot.slots, core.slots->embedding_slots());
  snapshot.revision = g_snapshot_revision.fetch_add(1) + 1;
  auto observed = core.queue->observe_queue_state();
  snapshot.tasks = std::move(observed.tasks);
  snapshot.timestamp = std::move(observed.timestamp);
  (void)app.emit("queue-updated", json::to_text(snapshot));
}

}  // namespace quillet::queue_manager
