#include "semantic_index/model_availability.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "core/test_support/env_guard.h"
#include "core/test_support/temp_dir.h"
#include "settings/cloud_models.h"

namespace quillet::semantic_index {
namespace {

namespace fs = std::filesystem;
using cloud::CloudModelKind;
using cloud::CloudProvider;

// Puts the given configurations into the process's cloud model list and empties it again afterwards.
class CloudModels {
 public:
  explicit CloudModels(std::vector<settings::CloudModelEntry> entries) {
    settings::cloud_model_list().replace(std::move(entries));
  }
  ~CloudModels() { settings::cloud_model_list().replace({}); }
};

cloud::CloudModelConfig speech(bool enabled, std::string model) {
  cloud::CloudModelConfig config = settings::default_cloud_model_config(CloudModelKind::Speech);
  config.enabled = enabled;
  config.model = std::move(model);
  return config;
}

bool local_yes() { return true; }
bool local_no() { return false; }

TEST(ModelAvailability, WordTimestampsFollowTheCatalogue) {
  struct Case {
    const char* name;
    cloud::CloudModelConfig config;
    bool expected;
  };
  cloud::CloudModelConfig other_provider = speech(true, "whisper-1");
  other_provider.provider = CloudProvider::DeepSeek;
  const Case cases[] = {
      {"cloud speech disabled, any model", speech(false, "no such model"), true},
      {"whisper-1", speech(true, "whisper-1"), true},
      {"gpt-4o-mini-transcribe", speech(true, "gpt-4o-mini-transcribe"), false},
      {"a model the catalogue lacks", speech(true, "whisper-2"), false},
      {"another letter case", speech(true, "Whisper-1"), false},
      {"another provider", other_provider, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CloudModels models({{CloudModelKind::Speech, c.config}});
    EXPECT_EQ(speech_supports_word_timestamps(), c.expected);
  }
  CloudModels none({});
  EXPECT_TRUE(speech_supports_word_timestamps());
}

TEST(ModelAvailability, LanguageModelPurposes) {
  using Purposes = std::array<bool, 3>;  // transcription, text, agents
  struct Case {
    const char* name;
    bool enabled;
    cloud::LlmUsage usage;
    std::optional<cloud::HarnessRouting> harness;
    bool local;
    Purposes expected;
  };
  const cloud::LlmUsage agents_only{false, false, true};
  const Case cases[] = {
      {"nothing configured, local model present", false, {}, std::nullopt, true, {true, true, true}},
      {"nothing configured, no local model", false, {}, std::nullopt, false, {false, false, false}},
      {"cloud chat for text and agents", true, {false, true, true}, std::nullopt, false, {false, true, true}},
      {"cloud chat for text and agents, local model present", true, {false, true, true}, std::nullopt, true,
       {true, true, true}},
      {"cloud chat disabled", false, {true, true, true}, std::nullopt, false, {false, false, false}},
      {"an application harness serves nothing", false, {},
       cloud::HarnessRouting{cloud::ApplicationBackend{}, {true, true, true}}, false, {false, false, false}},
      {"a Codex harness for agents while disabled", false, {},
       cloud::HarnessRouting{cloud::CodexBackend{"codex", {}}, agents_only}, false, {false, false, true}},
      {"a Pi harness for transcription", true, {false, true, false},
       cloud::HarnessRouting{cloud::PiBackend{"pi", {}}, {true, false, false}}, false, {true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cloud::CloudModelConfig chat = settings::default_cloud_model_config(CloudModelKind::Llm);
    chat.enabled = c.enabled;
    chat.usage = c.usage;
    chat.harness = c.harness;
    CloudModels models({{CloudModelKind::Llm, chat}});
    const auto local = c.local ? local_yes : local_no;
    EXPECT_EQ(llm_available_for(LlmPurpose::Transcription, local), c.expected[0]);
    EXPECT_EQ(llm_available_for(LlmPurpose::Text, local), c.expected[1]);
    EXPECT_EQ(llm_available_for(LlmPurpose::Agents, local), c.expected[2]);
  }
}

TEST(ModelAvailability, TheLocalModelFileMustBeComplete) {
  quillet::test_support::TempDir models{"models"};
  quillet::test_support::EnvGuard env{"QUILLET_MODELS_DIR", models.path().string()};
  const fs::path file = models.path() / "llm.gguf";
  EXPECT_FALSE(llm_model_installed());
  struct Case {
    const char* name;
    std::uintmax_t size;
    bool installed;
  };
  const Case cases[] = {{"complete", 4834783584, true}, {"one byte short", 4834783583, false}, {"empty", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(file).close();
    fs::resize_file(file, c.size);  // sparse: no disk space is used
    EXPECT_EQ(llm_model_installed(), c.installed);
  }
  fs::remove(file);
  fs::create_directory(file);
  EXPECT_FALSE(llm_model_installed());
  // Without the helper program beside the test executable, the local model alone makes nothing available.
  EXPECT_FALSE(llm_binary_installed());
  EXPECT_FALSE(local_llm_installed());
}

}  // namespace
}  // namespace quillet::semantic_index
