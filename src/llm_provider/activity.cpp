#include "llm_provider/activity.h"

namespace quillet::llm_provider {

LlmActivity::LlmActivity(Clock clock) : clock_(clock ? std::move(clock) : Clock(&std::chrono::steady_clock::now)) {
  last_activity_ = clock_();
}

void LlmActivity::begin_call() {
  busy_.fetch_add(1);
  generation_.fetch_add(1);
  std::lock_guard guard(last_mutex_);
  last_activity_ = clock_();
}

void LlmActivity::end_call() {
  {
    std::lock_guard guard(last_mutex_);
    last_activity_ = clock_();
  }
  busy_.fetch_sub(1);
}

LlmActivity::TimePoint LlmActivity::last_activity() const {
  std::lock_guard guard(last_mutex_);
  return last_activity_;
}

bool LlmActivity::try_set_idle_turn() {
  bool expected = false;
  return idle_turn_.compare_exchange_strong(expected, true);
}

void LlmActivity::clear_idle_turn() { idle_turn_.store(false); }

}  // namespace quillet::llm_provider
