#include "queue_manager/queue_state.h"

#include "settings/settings_store.h"

namespace quillet::queue_manager {

std::vector<QueuedTask> observe_queue_state(const CoreComponent& core) { return core.queue.observe(); }

void init_scheduler_limits(CoreComponent& core, db::AppDatabase& database) {
  auto loaded = settings::load_app_settings(database);
  const settings::AppSettings app_settings = loaded ? *loaded : settings::default_app_settings();
  core.slot_pool.set_limits(slots::SlotLimits{app_settings.max_asr_slots, app_settings.max_llm_slots});
}

}  // namespace quillet::queue_manager
