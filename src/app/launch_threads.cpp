#include "app/launch_threads.h"

namespace quillet::app {

void start_slot_reaper_and_queue_pump(std::shared_ptr<platform::App> app) { (void)app; }

void start_embedding_warmup_and_llm_idle_prefix(std::shared_ptr<platform::App> app) { (void)app; }

}  // namespace quillet::app
