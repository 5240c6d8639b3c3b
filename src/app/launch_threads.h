// The launch threads that keep the model slots, the task queue, the embedding engine and the LLM helper's
// prompt prefixes ready. Each thread gets its own handle of the application and finds the application state
// itself; the threads are detached, and one that cannot be started is left out without a message.
#pragma once

#include <memory>

namespace quillet::platform {
class App;
}

namespace quillet::app {

// Starts "slot-reaper" and then "queue-pump". Called by the setup step once the application state is
// registered. Their bodies are not part of this build yet: nothing is started.
void start_slot_reaper_and_queue_pump(std::shared_ptr<platform::App> app);

// Starts "embedding-warmup" and then "llm-idle-prefix". Called by the setup step after the clean-up of stale
// sessions and interrupted agent runs. Their bodies are not part of this build yet: nothing is started.
void start_embedding_warmup_and_llm_idle_prefix(std::shared_ptr<platform::App> app);

}  // namespace quillet::app
