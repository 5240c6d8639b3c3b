// The record of LLM use of the application: how many LLM calls run now, how many have started so far, and when
// the last one started or ended. Background work that must only run while nobody uses the models (the idle
// prefix preparation) reads it; every LLM call through the provider updates it with an LlmActivityCall.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>

namespace quillet::llm_provider {

class LlmActivity {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  using Clock = std::function<TimePoint()>;

  // `clock` gives the monotonic time (the steady clock unless a test passes its own). The last activity starts
  // at the time of construction.
  explicit LlmActivity(Clock clock = nullptr);
  LlmActivity(const LlmActivity&) = delete;
  LlmActivity& operator=(const LlmActivity&) = delete;

  // A call starts: the busy count and the generation rise by one and the last activity becomes now.
  void begin_call();
  // A call ends: the last activity becomes now and the busy count falls by one.
  void end_call();

  std::uint64_t busy() const { return busy_.load(); }
  std::uint64_t generation() const { return generation_.load(); }
  TimePoint last_activity() const;
  TimePoint now() const { return clock_(); }

  // The idle turn: one holder at a time. True when the flag was clear and is now set.
  bool try_set_idle_turn();
  void clear_idle_turn();
  bool idle_turn_held() const { return idle_turn_.load(); }

 private:
  Clock clock_;
  std::atomic<std::uint64_t> busy_{0};
  std::atomic<std::uint64_t> generation_{0};
  mutable std::mutex last_mutex_;
  TimePoint last_activity_;
  std::atomic<bool> idle_turn_{false};
};

// One LLM call for the length of its scope.
class LlmActivityCall {
 public:
  explicit LlmActivityCall(LlmActivity& activity) : activity_(activity) { activity_.begin_call(); }
  LlmActivityCall(const LlmActivityCall&) = delete;
  LlmActivityCall& operator=(const LlmActivityCall&) = delete;
  ~LlmActivityCall() { activity_.end_call(); }

 private:
  LlmActivity& activity_;
};

}  // namespace quillet::llm_provider
