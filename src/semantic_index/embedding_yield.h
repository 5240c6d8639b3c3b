// The error value with which the semantic index's reindexing worker gives its embedding slot back to a waiting
// search: a failure of the reindexing pass that is no fault, recognised by its payload, never by its text.
#pragma once

#include <string_view>

#include "core/error.h"

namespace quillet::semantic_index {

// The payload; it has no fields.
struct EmbeddingSlotYield {};

inline constexpr std::string_view kEmbeddingSlotYieldText = "yielded the embedding slot to a search";

// An error with the text "yielded the embedding slot to a search" carrying EmbeddingSlotYield.
core::Error embedding_slot_yield_error();
// Whether `error` or one of its causes is the yield.
bool is_embedding_slot_yield(const core::Error& error);

}  // namespace quillet::semantic_index
