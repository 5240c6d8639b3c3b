#include "audio/recording_state.h"

#include "slots/slot.h"

namespace quillet::audio {

LiveSlotClaim::LiveSlotClaim(std::string session_id, std::shared_ptr<slots::AsrSlot> asr_slot,
                             std::shared_ptr<slots::LlmSlot> llm_slot, bool needs_llm)
    : session_id_(std::move(session_id)),
      asr_slot_(std::move(asr_slot)),
      llm_slot_(std::move(llm_slot)),
      needs_llm_(needs_llm) {}

LiveSlotClaim& LiveSlotClaim::operator=(LiveSlotClaim&& other) noexcept {
  if (this != &other) {
    release();
    session_id_ = std::move(other.session_id_);
    asr_slot_ = std::move(other.asr_slot_);
    llm_slot_ = std::move(other.llm_slot_);
    needs_llm_ = other.needs_llm_;
  }
  return *this;
}

LiveSlotClaim::~LiveSlotClaim() { release(); }

void LiveSlotClaim::release() {
  if (asr_slot_) asr_slot_->release_claim(session_id_);
  if (llm_slot_) llm_slot_->release_claim(session_id_);
  asr_slot_.reset();
  llm_slot_.reset();
}

}  // namespace quillet::audio
