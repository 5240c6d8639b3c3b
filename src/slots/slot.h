// Model slots: the places where a loaded model lives while the program uses it. Each slot belongs to one of
// three classes (speech recognition, LLM, embedding), has an index within its class, and keeps what the
// scheduler and the background threads need to know about it: whether a call runs in it, whether it is locked
// for a call, claimed by a session, held, or retiring, and when it was last used. Slots hold what a caller
// installs in them.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"

namespace quillet::llm_provider {
class LlmBackend;
class EmbeddingHelper;
}  // namespace quillet::llm_provider

namespace quillet::slots {

using TimePoint = std::chrono::steady_clock::time_point;
using Clock = std::function<TimePoint()>;

// The slot classes in their fixed order; their names in events are "asr", "llm" and "embedding".
enum class SlotClass : std::uint8_t { Asr = 0, Llm = 1, Embedding = 2 };
std::string_view slot_class_name(SlotClass slot_class);

// What a speech-recognition slot holds; the speech engine implements it.
class SpeechEngine {
 public:
  virtual ~SpeechEngine() = default;
};

class ModelSlot {
 public:
  // `slot_id` is the slot's identity for its whole life (empty for a slot made without one).
  ModelSlot(SlotClass slot_class, std::uint64_t index, TimePoint created, std::string slot_id = {});
  ModelSlot(const ModelSlot&) = delete;
  ModelSlot& operator=(const ModelSlot&) = delete;
  virtual ~ModelSlot() = default;

  SlotClass slot_class() const { return slot_class_; }
  // The slot's number within its class, fixed when the pool made it.
  std::uint64_t index() const { return index_; }
  const std::string& slot_id() const { return slot_id_; }
  // When the pool made the slot.
  TimePoint created() const { return created_; }
  // How messages name the slot: "ASR", "LLM" or "Embedding", " slot " and the index ("LLM slot 1").
  std::string label() const;
  // "<label> is busy: another task is using this model": a call refused because another one runs on the slot.
  core::Error busy_error() const;
  // "<label> has no loaded model".
  core::Error no_model_error() const;

  // The lock for calls: one call at a time runs with the slot locked. try_lock_for_call never waits;
  // lock_for_call waits until the lock is free. Every taken lock is released with unlock_after_call.
  bool try_lock_for_call();
  void lock_for_call();
  void unlock_after_call();
  bool locked_for_call() const { return call_locked_.load(); }
  // The number of threads waiting in lock_for_call now.
  std::uint32_t call_lock_waiters() const { return call_lock_waiters_.load(); }

  // Calls in flight. begin_call fails ("Model slot is retiring") on a slot marked for retirement; every
  // successful begin_call is matched by one end_call.
  core::Result<void> begin_call(std::optional<std::string> session_id);
  void end_call();
  std::uint32_t in_flight() const { return in_flight_.load(); }

  bool retiring() const { return retiring_.load(); }
  void mark_retiring() { retiring_.store(true); }

  // The session that claims the slot, and the holder that keeps it (for example a live transcription).
  std::optional<std::string> claim_session() const;
  void set_claim(std::string session_id);
  // Ends the claim of `session_id` (compared byte for byte); a claim of another session stays. True when a claim
  // ended: only then is the revision raised and every waiter for a change of the slot woken.
  bool release_claim(std::string_view session_id);
  std::optional<std::string> holder() const;
  void set_holder(std::optional<std::string> holder);

  TimePoint last_use() const;
  void record_use(TimePoint when);

  // The loading mark: set while the slot's model or helper is being started. Each change raises the revision by
  // one and wakes every thread waiting for a change of the slot.
  bool loading() const;
  void set_loading(bool loading);
  // The number of changes so far: 0 for a new slot.
  std::uint64_t revision() const;
  // Blocks until the revision differs from `seen`, and returns it.
  std::uint64_t wait_for_revision_after(std::uint64_t seen) const;

  // Retiring, a call in flight, locked for a call, claimed, or held.
  bool busy() const;

  // Whether the slot holds a usable model.
  virtual bool has_model() const = 0;
  // Takes the model out of the slot and releases it; the pool calls it after removing the slot.
  virtual void unload() = 0;

 protected:
  mutable std::mutex mutex_;  // guards the fields below and the model of the derived slot; a leaf lock

 private:
  // Raises the revision and wakes the waiters; called with mutex_ held.
  void bump_revision();

  const SlotClass slot_class_;
  const std::uint64_t index_;
  const TimePoint created_;
  const std::string slot_id_;
  std::atomic<bool> call_locked_{false};
  std::atomic<std::uint32_t> call_lock_waiters_{0};
  std::atomic<std::uint32_t> in_flight_{0};
  std::atomic<bool> retiring_{false};
  std::optional<std::string> claim_session_;
  std::optional<std::string> holder_;
  std::optional<std::string> call_session_;
  TimePoint last_use_;
  bool loading_ = false;
  std::uint64_t revision_ = 0;
  mutable std::condition_variable changed_;
};

class AsrSlot final : public ModelSlot {
 public:
  AsrSlot(std::uint64_t index, TimePoint created) : ModelSlot(SlotClass::Asr, index, created) {}

  void install_engine(std::shared_ptr<SpeechEngine> engine);
  bool has_model() const override;
  void unload() override;

 private:
  std::shared_ptr<SpeechEngine> engine_;
};

class LlmSlot final : public ModelSlot {
 public:
  LlmSlot(std::uint64_t index, TimePoint created) : ModelSlot(SlotClass::Llm, index, created) {}

  // Puts a freshly loaded model into the slot: its backend and the identity text of the model. Raises the
  // load generation.
  void install_model(std::shared_ptr<llm_provider::LlmBackend> backend, std::string identity);
  // Takes the backend out for a call (none when the slot holds none) and puts it back afterwards; neither
  // changes the load generation.
  std::shared_ptr<llm_provider::LlmBackend> take_backend();
  void return_backend(std::shared_ptr<llm_provider::LlmBackend> backend);

  std::string model_identity() const;
  std::uint64_t load_generation() const;
  // Holds a backend whose model route is still valid.
  bool has_model() const override;
  // Stops the backend's helper processes.
  void unload() override;

 private:
  std::shared_ptr<llm_provider::LlmBackend> backend_;
  std::string identity_;
  std::uint64_t load_generation_ = 0;
};

class EmbeddingSlot final : public ModelSlot {
 public:
  EmbeddingSlot(std::uint64_t index, TimePoint created, std::shared_ptr<llm_provider::EmbeddingHelper> helper,
                std::string slot_id = {})
      : ModelSlot(SlotClass::Embedding, index, created, std::move(slot_id)), helper_(std::move(helper)) {}

  // The slot's embedding helper (running or not); null when the slot was made without one.
  std::shared_ptr<llm_provider::EmbeddingHelper> helper() const;
  // The helper runs.
  bool has_model() const override;
  // Stops the helper.
  void unload() override;

 private:
  std::shared_ptr<llm_provider::EmbeddingHelper> helper_;
};

// A new embedding slot with the given index (callers take one more than the highest index of the class, or 0),
// made at `created`, holding `helper`, with a fresh random version-4 UUID as its identity: not loading, not
// retiring, nothing in flight, no claim or holder, revision 0. Fails only when the entropy source does.
core::Result<std::shared_ptr<EmbeddingSlot>> new_embedding_slot(std::uint64_t index, TimePoint created,
                                                                std::shared_ptr<llm_provider::EmbeddingHelper> helper);

// Clears the loading mark (raising the revision and waking the waiters): the clean-up of a helper start that is
// abandoned part-way, so that no path out of the start leaves the slot marked as loading.
void clear_slot_loading(ModelSlot& slot);

// A slot is "in use" for the LLM side when it has calls in flight, is locked for a call, or holds a backend
// whose model route is still valid.
bool llm_slot_in_use(const LlmSlot& slot);

// The start and end of one LLM call on `slot` (session none for background work); see ModelSlot::begin_call.
core::Result<void> begin_llm_slot_call(LlmSlot& slot, std::optional<std::string> session_id);
void end_llm_slot_call(LlmSlot& slot);

}  // namespace quillet::slots
