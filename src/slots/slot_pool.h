// The pool of loaded models (speech, LLM and embedding slots) with the limits that the scheduler sets. The
// slots themselves, their claims and the RAM budget arrive with the model slot layer; the pool starts empty.
#pragma once

#include <cstdint>
#include <mutex>

namespace quillet::slots {

struct SlotLimits {
  std::uint32_t max_asr_slots = 0;
  std::uint32_t max_llm_slots = 0;

  bool operator==(const SlotLimits&) const = default;
};

class SlotPool {
 public:
  SlotLimits limits() const {
    std::lock_guard guard(mutex_);
    return limits_;
  }
  void set_limits(SlotLimits limits) {
    std::lock_guard guard(mutex_);
    limits_ = limits;
  }

 private:
  mutable std::mutex mutex_;
  SlotLimits limits_;
};

}  // namespace quillet::slots
