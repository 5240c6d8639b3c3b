#include "semantic_index/embedding_yield.h"

#include <gtest/gtest.h>

namespace quillet::semantic_index {
namespace {

TEST(EmbeddingSlotYield, DisplaysItsTextAndIsRecognisedByType) {
  const core::Error yielded = embedding_slot_yield_error();
  EXPECT_EQ(yielded.message(), "yielded the embedding slot to a search");
  EXPECT_TRUE(is_embedding_slot_yield(yielded.wrap("Reindexing paused")));
  EXPECT_FALSE(is_embedding_slot_yield(core::Error("yielded the embedding slot to a search")));
}

}  // namespace
}  // namespace quillet::semantic_index
