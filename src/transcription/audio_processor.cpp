#include "transcription/audio_processor.h"

#include <utility>

namespace quillet::transcription {

std::shared_ptr<AudioProcessor> new_audio_processor(std::string voice_model_dir,
                                                    std::optional<std::string> llm_model_path) {
  auto processor = std::make_shared<AudioProcessor>();
  processor->voice_model_dir = std::move(voice_model_dir);
  processor->llm_model_path = std::move(llm_model_path);
  processor->created_at = std::chrono::steady_clock::now();
  return processor;
}

std::shared_ptr<AudioProcessor> install_audio_processor(ProcessorSlot& slot, std::shared_ptr<AudioProcessor> processor) {
  std::lock_guard guard(slot.mutex_);
  return std::exchange(slot.processor_, std::move(processor));
}

}  // namespace quillet::transcription
