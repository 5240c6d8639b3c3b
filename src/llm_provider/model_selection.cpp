#include "llm_provider/model_selection.h"

namespace quillet::llm_provider {

std::shared_timed_mutex& model_selection_lock() {
  static auto* lock = new std::shared_timed_mutex;
  return *lock;
}

}  // namespace quillet::llm_provider
