#include "slots/pool.h"

#include <algorithm>

namespace quillet::slots {

SlotPool::SlotPool(Clock clock) : clock_(clock ? std::move(clock) : Clock(&std::chrono::steady_clock::now)) {}

std::vector<std::shared_ptr<AsrSlot>> SlotPool::asr_slots() const {
  std::lock_guard guard(asr_mutex_);
  return asr_;
}

std::vector<std::shared_ptr<LlmSlot>> SlotPool::llm_slots() const {
  std::lock_guard guard(llm_mutex_);
  return llm_;
}

std::vector<std::shared_ptr<EmbeddingSlot>> SlotPool::embedding_slots() const {
  std::lock_guard guard(embedding_mutex_);
  return embedding_;
}

namespace {

// The index of a new slot: one more than the largest index in the list, 0 for an empty list. Indexes of
// removed slots are not given again while a higher one is in the list.
template <class S>
std::uint64_t next_index(const std::vector<std::shared_ptr<S>>& slots) {
  std::uint64_t next = 0;
  for (const auto& slot : slots) next = std::max(next, slot->index() + 1);
  return next;
}

}  // namespace

std::shared_ptr<AsrSlot> SlotPool::add_asr_slot() {
  std::lock_guard guard(asr_mutex_);
  return asr_.emplace_back(std::make_shared<AsrSlot>(next_index(asr_), now()));
}

std::shared_ptr<LlmSlot> SlotPool::add_llm_slot() {
  std::lock_guard guard(llm_mutex_);
  return llm_.emplace_back(std::make_shared<LlmSlot>(next_index(llm_), now()));
}

std::shared_ptr<EmbeddingSlot> SlotPool::add_embedding_slot(std::shared_ptr<llm_provider::EmbeddingHelper> helper) {
  std::lock_guard guard(embedding_mutex_);
  auto slot = new_embedding_slot(next_index(embedding_), now(), std::move(helper));
  if (!slot) return nullptr;
  return embedding_.emplace_back(std::move(*slot));
}

std::shared_ptr<EmbeddingSlot> SlotPool::first_or_new_embedding_slot(std::uint32_t limit) {
  EmbeddingHelperFactory factory;
  {
    std::lock_guard guard(hooks_mutex_);
    factory = embedding_factory_;
  }
  std::lock_guard guard(embedding_mutex_);
  if (!embedding_.empty()) return embedding_.front();
  if (limit == 0 || !factory) return nullptr;
  auto helper = factory();
  if (!helper) return nullptr;
  auto slot = new_embedding_slot(0, now(), std::move(helper));
  if (!slot) return nullptr;
  return embedding_.emplace_back(std::move(*slot));
}

void SlotPool::set_embedding_helper_factory(EmbeddingHelperFactory factory) {
  std::lock_guard guard(hooks_mutex_);
  embedding_factory_ = std::move(factory);
}

void SlotPool::set_standby_loader(StandbyLoader loader) {
  std::lock_guard guard(hooks_mutex_);
  standby_loader_ = std::move(loader);
}

SlotPool::StandbyLoader SlotPool::standby_loader() const {
  std::lock_guard guard(hooks_mutex_);
  return standby_loader_;
}

SlotLimits SlotPool::limits() const {
  std::lock_guard guard(hooks_mutex_);
  return limits_;
}

void SlotPool::set_limits(SlotLimits limits) {
  std::lock_guard guard(hooks_mutex_);
  limits_ = limits;
}

template <class S>
std::size_t SlotPool::retire_from(std::vector<std::shared_ptr<S>>& slots, std::mutex& lock,
                                  std::chrono::seconds idle_limit, bool keep_standby) {
  const TimePoint now = this->now();
  std::vector<std::shared_ptr<S>> removed;
  {
    std::lock_guard guard(lock);
    bool standby_kept = !keep_standby;
    std::vector<std::shared_ptr<S>> kept;
    kept.reserve(slots.size());
    for (auto& slot : slots) {
      bool idle = slot->has_model() && !slot->busy() && now - slot->last_use() >= idle_limit;
      if (idle && !standby_kept) {
        standby_kept = true;
        idle = false;
      }
      if (idle) {
        slot->mark_retiring();
        removed.push_back(std::move(slot));
      } else {
        kept.push_back(std::move(slot));
      }
    }
    slots = std::move(kept);
  }
  for (auto& slot : removed) slot->unload();
  return removed.size();
}

std::size_t SlotPool::retire_idle_slots(SlotClass slot_class, std::chrono::seconds idle_limit, bool keep_standby) {
  switch (slot_class) {
    case SlotClass::Asr:
      return retire_from(asr_, asr_mutex_, idle_limit, keep_standby);
    case SlotClass::Llm:
      return retire_from(llm_, llm_mutex_, idle_limit, keep_standby);
    case SlotClass::Embedding:
      return retire_from(embedding_, embedding_mutex_, idle_limit, keep_standby);
  }
  return 0;
}

std::size_t retire_asr_slots(SlotPool& pool, std::chrono::seconds idle_limit, bool keep_standby) {
  return pool.retire_idle_slots(SlotClass::Asr, idle_limit, keep_standby);
}

std::size_t retire_llm_slots(SlotPool& pool, std::chrono::seconds idle_limit, bool keep_standby) {
  return pool.retire_idle_slots(SlotClass::Llm, idle_limit, keep_standby);
}

std::size_t retire_embedding_slots(SlotPool& pool, std::chrono::seconds idle_limit, bool keep_standby) {
  return pool.retire_idle_slots(SlotClass::Embedding, idle_limit, keep_standby);
}

void keep_standby_models(SlotPool& pool) {
  if (auto loader = pool.standby_loader()) loader(pool);
}

bool pool_has_busy_slot(const SlotPool& pool, SlotClass slot_class) {
  auto any_busy = [](const auto& slots) {
    return std::any_of(slots.begin(), slots.end(), [](const auto& slot) { return slot->busy(); });
  };
  switch (slot_class) {
    case SlotClass::Asr:
      return any_busy(pool.asr_slots());
    case SlotClass::Llm:
      return any_busy(pool.llm_slots());
    case SlotClass::Embedding:
      return any_busy(pool.embedding_slots());
  }
  return false;
}

}  // namespace quillet::slots
