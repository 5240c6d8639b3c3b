// The embedding engine's entry points: the memo indexing flag, the start of a slot's embedding helper and one
// embedding.
#pragma once

#include <string_view>
#include <vector>

#include "core/error.h"

namespace quillet::llm_provider {
class EmbeddingHelper;
}

namespace quillet::semantic_index {

// True while memo indexing runs; other embedding work is refused meanwhile.
bool memo_indexing_running();
void set_memo_indexing_running(bool running);

// Starts the helper when it does not run; fails with the helper's start error.
core::Result<void> start_embedding_helper(llm_provider::EmbeddingHelper& helper);

// Embeds `text` with a running helper.
core::Result<std::vector<float>> embed_text(llm_provider::EmbeddingHelper& helper, std::string_view text);

}  // namespace quillet::semantic_index
