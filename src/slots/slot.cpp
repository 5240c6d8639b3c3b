#include "slots/slot.h"

#include <fmt/format.h>

#include "core/uuid.h"
#include "llm_provider/backend.h"

namespace quillet::slots {

std::string_view slot_class_name(SlotClass slot_class) {
  switch (slot_class) {
    case SlotClass::Asr:
      return "asr";
    case SlotClass::Llm:
      return "llm";
    case SlotClass::Embedding:
      return "embedding";
  }
  return "asr";
}

ModelSlot::ModelSlot(SlotClass slot_class, std::uint64_t index, TimePoint created, std::string slot_id)
    : slot_class_(slot_class),
      index_(index),
      created_(created),
      slot_id_(std::move(slot_id)),
      last_use_(created) {}

std::string ModelSlot::label() const {
  std::string_view name = "ASR";
  if (slot_class_ == SlotClass::Llm) name = "LLM";
  if (slot_class_ == SlotClass::Embedding) name = "Embedding";
  return fmt::format("{} slot {}", name, index_);
}

core::Error ModelSlot::busy_error() const { return core::Error(label() + " is busy: another task is using this model"); }

core::Error ModelSlot::no_model_error() const { return core::Error(label() + " has no loaded model"); }

bool ModelSlot::try_lock_for_call() {
  bool expected = false;
  return call_locked_.compare_exchange_strong(expected, true);
}

void ModelSlot::lock_for_call() {
  call_lock_waiters_.fetch_add(1);
  while (!try_lock_for_call()) call_locked_.wait(true);
  call_lock_waiters_.fetch_sub(1);
}

void ModelSlot::unlock_after_call() {
  call_locked_.store(false);
  call_locked_.notify_all();
}

core::Result<void> ModelSlot::begin_call(std::optional<std::string> session_id) {
  std::lock_guard guard(mutex_);
  if (retiring_.load()) return core::fail("Model slot is retiring");
  in_flight_.fetch_add(1);
  call_session_ = std::move(session_id);
  return {};
}

void ModelSlot::end_call() {
  std::lock_guard guard(mutex_);
  if (in_flight_.load() > 0 && in_flight_.fetch_sub(1) == 1) call_session_.reset();
}

std::optional<std::string> ModelSlot::claim_session() const {
  std::lock_guard guard(mutex_);
  return claim_session_;
}

void ModelSlot::set_claim(std::string session_id) {
  std::lock_guard guard(mutex_);
  claim_session_ = std::move(session_id);
}

bool ModelSlot::release_claim(std::string_view session_id) {
  std::lock_guard guard(mutex_);
  if (!claim_session_ || *claim_session_ != session_id) return false;
  claim_session_.reset();
  bump_revision();
  return true;
}

std::optional<std::string> ModelSlot::holder() const {
  std::lock_guard guard(mutex_);
  return holder_;
}

void ModelSlot::set_holder(std::optional<std::string> holder) {
  std::lock_guard guard(mutex_);
  holder_ = std::move(holder);
}

TimePoint ModelSlot::last_use() const {
  std::lock_guard guard(mutex_);
  return last_use_;
}

void ModelSlot::record_use(TimePoint when) {
  std::lock_guard guard(mutex_);
  last_use_ = when;
}

bool ModelSlot::loading() const {
  std::lock_guard guard(mutex_);
  return loading_;
}

void ModelSlot::set_loading(bool loading) {
  std::lock_guard guard(mutex_);
  loading_ = loading;
  bump_revision();
}

std::uint64_t ModelSlot::revision() const {
  std::lock_guard guard(mutex_);
  return revision_;
}

std::uint64_t ModelSlot::wait_for_revision_after(std::uint64_t seen) const {
  std::unique_lock guard(mutex_);
  changed_.wait(guard, [&] { return revision_ != seen; });
  return revision_;
}

void ModelSlot::bump_revision() {
  ++revision_;
  changed_.notify_all();
}

core::Result<std::shared_ptr<EmbeddingSlot>> new_embedding_slot(std::uint64_t index, TimePoint created,
                                                                std::shared_ptr<llm_provider::EmbeddingHelper> helper) {
  const core::Uuid identity = QUILLET_TRY(core::Uuid::new_v4());
  return std::make_shared<EmbeddingSlot>(index, created, std::move(helper), identity.to_string());
}

void clear_slot_loading(ModelSlot& slot) { slot.set_loading(false); }

bool ModelSlot::busy() const {
  if (retiring_.load() || in_flight_.load() > 0 || call_locked_.load()) return true;
  std::lock_guard guard(mutex_);
  return claim_session_.has_value() || holder_.has_value();
}

void AsrSlot::install_engine(std::shared_ptr<SpeechEngine> engine) {
  std::lock_guard guard(mutex_);
  engine_ = std::move(engine);
}

bool AsrSlot::has_model() const {
  std::lock_guard guard(mutex_);
  return engine_ != nullptr;
}

void AsrSlot::unload() {
  std::shared_ptr<SpeechEngine> engine;
  {
    std::lock_guard guard(mutex_);
    engine = std::move(engine_);
  }
  // The engine is released here, outside the slot's lock.
}

void LlmSlot::install_model(std::shared_ptr<llm_provider::LlmBackend> backend, std::string identity) {
  std::lock_guard guard(mutex_);
  backend_ = std::move(backend);
  identity_ = std::move(identity);
  ++load_generation_;
}

std::shared_ptr<llm_provider::LlmBackend> LlmSlot::take_backend() {
  std::lock_guard guard(mutex_);
  return std::move(backend_);
}

void LlmSlot::return_backend(std::shared_ptr<llm_provider::LlmBackend> backend) {
  std::lock_guard guard(mutex_);
  backend_ = std::move(backend);
}

std::string LlmSlot::model_identity() const {
  std::lock_guard guard(mutex_);
  return identity_;
}

std::uint64_t LlmSlot::load_generation() const {
  std::lock_guard guard(mutex_);
  return load_generation_;
}

bool LlmSlot::has_model() const {
  std::lock_guard guard(mutex_);
  return backend_ != nullptr && !backend_->route_interrupted();
}

void LlmSlot::unload() {
  auto backend = take_backend();
  if (backend) backend->stop();
}

std::shared_ptr<llm_provider::EmbeddingHelper> EmbeddingSlot::helper() const {
  std::lock_guard guard(mutex_);
  return helper_;
}

bool EmbeddingSlot::has_model() const {
  auto helper = this->helper();
  return helper != nullptr && helper->is_running();
}

void EmbeddingSlot::unload() {
  if (auto helper = this->helper()) helper->stop();
}

bool llm_slot_in_use(const LlmSlot& slot) {
  return slot.in_flight() > 0 || slot.locked_for_call() || slot.has_model();
}

core::Result<void> begin_llm_slot_call(LlmSlot& slot, std::optional<std::string> session_id) {
  return slot.begin_call(std::move(session_id));
}

void end_llm_slot_call(LlmSlot& slot) { slot.end_call(); }

}  // namespace quillet::slots
