#include "transcription/audio_processor.h"

#include <gtest/gtest.h>

namespace quillet::transcription {
namespace {

TEST(AudioProcessor, StartsWithItsPathsAndTheSpeechSampleRate) {
  std::string voice = "/models/parakeet-tdt-0.6b-v3-onnx";
  const auto without = new_audio_processor(voice, std::nullopt);
  const auto with_empty = new_audio_processor(voice, std::string());
  voice.clear();  // the processor owns its own copy
  EXPECT_EQ(without->voice_model_dir, "/models/parakeet-tdt-0.6b-v3-onnx");
  EXPECT_FALSE(without->llm_model_path.has_value());
  ASSERT_TRUE(with_empty->llm_model_path.has_value());
  EXPECT_EQ(*with_empty->llm_model_path, "");
  EXPECT_LE(without->created_at, with_empty->created_at);
  EXPECT_EQ(without->sample_rate, 16000u);
  EXPECT_EQ(with_empty->sample_rate, 16000u);
}

}  // namespace
}  // namespace quillet::transcription
