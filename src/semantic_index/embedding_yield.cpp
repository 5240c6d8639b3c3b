#include "semantic_index/embedding_yield.h"

#include <string>

namespace quillet::semantic_index {

core::Error embedding_slot_yield_error() {
  return core::Error(std::string(kEmbeddingSlotYieldText), EmbeddingSlotYield{});
}

bool is_embedding_slot_yield(const core::Error& error) { return error.find<EmbeddingSlotYield>() != nullptr; }

}  // namespace quillet::semantic_index
