#include "semantic_index/embedding.h"

#include <atomic>

#include "llm_provider/backend.h"

namespace quillet::semantic_index {

namespace {
std::atomic<bool> g_memo_indexing{false};
}

bool memo_indexing_running() { return g_memo_indexing.load(); }
void set_memo_indexing_running(bool running) { g_memo_indexing.store(running); }

core::Result<void> start_embedding_helper(llm_provider::EmbeddingHelper& helper) {
  if (helper.is_running()) return {};
  return helper.start();
}

core::Result<std::vector<float>> embed_text(llm_provider::EmbeddingHelper& helper, std::string_view text) {
  return helper.embed(text);
}

}  // namespace quillet::semantic_index
