#include "queue_manager/embedding_index.h"

namespace quillet::queue_manager {

core::Result<void> spawn_memo_embedding_index(platform::App& app, state::AppState& state, std::string_view memo_id,
                                              bool force) {
  (void)app;
  (void)state;
  (void)memo_id;
  (void)force;
  return {};
}

}  // namespace quillet::queue_manager
