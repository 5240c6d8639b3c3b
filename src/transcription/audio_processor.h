// The speech processor: the local voice model directory and the optional LLM model file it works with. The
// application state holds at most one, in its processor slot; without one the application runs in setup mode.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace quillet::transcription {

struct AudioProcessor {
  std::string voice_model_dir;
  std::optional<std::string> llm_model_path;
  std::chrono::steady_clock::time_point created_at{};
  std::uint32_t sample_rate = 16000;
};

// A new processor for these model paths, created now (monotonic clock), at 16000 Hz. Cannot fail.
std::shared_ptr<AudioProcessor> new_audio_processor(std::string voice_model_dir,
                                                    std::optional<std::string> llm_model_path);

// The processor slot of the application state: empty in setup mode.
class ProcessorSlot {
 public:
  std::shared_ptr<AudioProcessor> get() const {
    std::lock_guard guard(mutex_);
    return processor_;
  }

 private:
  friend std::shared_ptr<AudioProcessor> install_audio_processor(ProcessorSlot&, std::shared_ptr<AudioProcessor>);
  mutable std::mutex mutex_;
  std::shared_ptr<AudioProcessor> processor_;
};

// Stores `processor` in `slot` and returns the processor it held before (null when it was empty).
std::shared_ptr<AudioProcessor> install_audio_processor(ProcessorSlot& slot, std::shared_ptr<AudioProcessor> processor);

}  // namespace quillet::transcription
