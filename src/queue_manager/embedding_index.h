// Starting the embedding of one memo for semantic search.
#pragma once

#include <string_view>

#include "core/error.h"

namespace quillet::platform {
class App;
}
namespace quillet::state {
struct AppState;
}

namespace quillet::queue_manager {

// Decides from the settings and the model status whether the memo is indexed and, if so, starts the thread
// "embedding-index-one" that embeds it; an error text when the start fails. The program has no embedding
// engine, so no memo is indexed and nothing is started.
core::Result<void> spawn_memo_embedding_index(platform::App& app, state::AppState& state, std::string_view memo_id,
                                              bool force);

}  // namespace quillet::queue_manager
