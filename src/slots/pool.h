// The slot pool: the speech, LLM and embedding slots of the application, each class in its own list under its
// own lock. Whoever holds more than one list lock takes them in the order speech, LLM, embedding.
//
// The pool keeps the lists and the slot limits that the scheduler sets, retires idle slots, answers the busy
// questions of the background threads and makes embedding slots on request. Loading standby models is
// delegated to the loader installed with set_standby_loader (the model loader installs it); until one is
// installed there is nothing to load.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "slots/slot.h"

namespace quillet::slots {

// The speech and LLM slot limits that the scheduler sets at start-up.
struct SlotLimits {
  std::uint32_t max_asr_slots = 0;
  std::uint32_t max_llm_slots = 0;

  bool operator==(const SlotLimits&) const = default;
};

class SlotPool {
 public:
  using EmbeddingHelperFactory = std::function<std::shared_ptr<llm_provider::EmbeddingHelper>()>;
  using StandbyLoader = std::function<void(SlotPool&)>;

  // `clock` gives the monotonic time for last-use stamps and idle tests (the steady clock when null).
  explicit SlotPool(Clock clock = nullptr);
  SlotPool(const SlotPool&) = delete;
  SlotPool& operator=(const SlotPool&) = delete;

  TimePoint now() const { return clock_(); }

  // Copies of the lists, in pool order.
  std::vector<std::shared_ptr<AsrSlot>> asr_slots() const;
  std::vector<std::shared_ptr<LlmSlot>> llm_slots() const;
  std::vector<std::shared_ptr<EmbeddingSlot>> embedding_slots() const;

  // Appends a new empty slot to its list; its index is one more than the largest index in the list (0 in an
  // empty list). An embedding slot gets a fresh identity; null when the entropy source cannot give one.
  std::shared_ptr<AsrSlot> add_asr_slot();
  std::shared_ptr<LlmSlot> add_llm_slot();
  std::shared_ptr<EmbeddingSlot> add_embedding_slot(std::shared_ptr<llm_provider::EmbeddingHelper> helper);

  // The first embedding slot; when the pool has none and `limit` allows one, a new slot with a helper from the
  // factory. Null when no slot can be made (no factory, a limit of 0, or no identity from the entropy source).
  std::shared_ptr<EmbeddingSlot> first_or_new_embedding_slot(std::uint32_t limit);
  void set_embedding_helper_factory(EmbeddingHelperFactory factory);

  void set_standby_loader(StandbyLoader loader);
  StandbyLoader standby_loader() const;

  SlotLimits limits() const;
  void set_limits(SlotLimits limits);

  // The retire pass of one class (see retire_llm_slots below).
  std::size_t retire_idle_slots(SlotClass slot_class, std::chrono::seconds idle_limit, bool keep_standby);

 private:
  template <class S>
  std::size_t retire_from(std::vector<std::shared_ptr<S>>& slots, std::mutex& lock, std::chrono::seconds idle_limit,
                          bool keep_standby);

  Clock clock_;
  mutable std::mutex asr_mutex_;
  std::vector<std::shared_ptr<AsrSlot>> asr_;
  mutable std::mutex llm_mutex_;
  std::vector<std::shared_ptr<LlmSlot>> llm_;
  mutable std::mutex embedding_mutex_;
  std::vector<std::shared_ptr<EmbeddingSlot>> embedding_;
  mutable std::mutex hooks_mutex_;  // a leaf lock
  EmbeddingHelperFactory embedding_factory_;
  StandbyLoader standby_loader_;
  SlotLimits limits_;  // under hooks_mutex_
};

// Retire the idle slots of one class. A slot is retired when it holds a model, is not busy and has not been
// used for at least `idle_limit`; with `keep_standby` the first such slot in pool order stays as the standby
// model. Retired slots are marked, taken out of the list under its lock and unloaded after the lock is
// released. Result: the number of slots taken out.
std::size_t retire_asr_slots(SlotPool& pool, std::chrono::seconds idle_limit, bool keep_standby);
std::size_t retire_llm_slots(SlotPool& pool, std::chrono::seconds idle_limit, bool keep_standby);
std::size_t retire_embedding_slots(SlotPool& pool, std::chrono::seconds idle_limit, bool keep_standby);

// Keeps a standby speech model and a standby LLM loaded, through the installed standby loader; nothing without
// one. The loader logs its own failures; the next call tries again.
void keep_standby_models(SlotPool& pool);

// True when any slot of the class is retiring, has a call in flight, is locked for a call, is claimed or held.
bool pool_has_busy_slot(const SlotPool& pool, SlotClass slot_class);

}  // namespace quillet::slots
