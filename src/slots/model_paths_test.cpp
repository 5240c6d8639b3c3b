#include "slots/model_paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "core/test_support/env_guard.h"
#include "core/test_support/temp_dir.h"

namespace quillet::slots {
namespace {

namespace fs = std::filesystem;
using settings::VoiceVariant;

// A file of exactly `size` bytes, without writing them (sparse).
void sized_file(const fs::path& path, off_t size) {
  fs::create_directories(path.parent_path());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
}

// The models folder override points into a temporary folder, with white space around it.
class ModelPaths : public ::testing::Test {
 protected:
  quillet::test_support::TempDir dir_{"models"};
  const fs::path root_ = dir_.path();
  quillet::test_support::EnvGuard env_{"QUILLET_MODELS_DIR", "  " + (root_ / "models").string() + "\t"};
};

TEST_F(ModelPaths, OverrideIsTrimmedCreatedAndNamesWithSeparatorsAreRefused) {
  EXPECT_EQ(models_dir().value(), root_ / "models");
  EXPECT_TRUE(fs::is_directory(root_ / "models"));
  EXPECT_EQ(model_file_path("llm.gguf").value(), root_ / "models" / "llm.gguf");
  EXPECT_EQ(voice_model_dir("parakeet-tdt-0.6b-v3-onnx").value(), root_ / "models" / "parakeet-tdt-0.6b-v3-onnx");
  for (const char* name : {"../x", "a/b", "a\\b", "a..b"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(voice_model_dir(name).has_value());
    EXPECT_FALSE(model_file_path(name).has_value());
  }
  env_.set("QUILLET_MODELS_DIR", "   ");
  EXPECT_FALSE(models_dir_override().has_value());
}

TEST_F(ModelPaths, VariantInstalledOnlyWithEveryFileOfItsExactSize) {
  const fs::path int8 = root_ / "models" / "parakeet-tdt-0.6b-v3-onnx";
  sized_file(int8 / "encoder-model.int8.onnx", 652183999);
  sized_file(int8 / "decoder_joint-model.int8.onnx", 18202004);
  sized_file(int8 / "nemo128.onnx", 139764);
  sized_file(int8 / "vocab.txt", 93939);
  EXPECT_FALSE(voice_variant_installed(VoiceVariant::Int8));  // the voice-activity model is missing
  sized_file(root_ / "models" / "silero_vad_v4.onnx", 1807522);
  EXPECT_TRUE(voice_variant_installed(VoiceVariant::Int8));
  EXPECT_FALSE(voice_variant_installed(VoiceVariant::Fp32));
  for (off_t size : {652183998, 652184000}) {
    SCOPED_TRACE(size);
    sized_file(int8 / "encoder-model.int8.onnx", size);
    EXPECT_FALSE(voice_variant_installed(VoiceVariant::Int8));
  }
}

}  // namespace
}  // namespace quillet::slots
