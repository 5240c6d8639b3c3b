#include "semantic_index/model_availability.h"

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <variant>

#include "core/paths.h"
#include "settings/cloud_models.h"
#include "slots/model_paths.h"

namespace quillet::semantic_index {

namespace fs = std::filesystem;

namespace {

struct SpeechModelEntry {
  cloud::CloudProvider provider;
  std::string_view model;
  bool word_timestamps;
};

constexpr SpeechModelEntry kSpeechModels[] = {
    {cloud::CloudProvider::OpenAi, "whisper-1", true},
    {cloud::CloudProvider::OpenAi, "gpt-4o-mini-transcribe", false},
};

// The size of the complete local language model file.
constexpr std::uintmax_t kLlmModelBytes = 4834783584;

bool usage_for(const cloud::LlmUsage& usage, LlmPurpose purpose) {
  switch (purpose) {
    case LlmPurpose::Transcription: return usage.transcription;
    case LlmPurpose::Text: return usage.text;
    case LlmPurpose::Agents: return usage.agents;
  }
  return false;
}

}  // namespace

std::optional<bool> cloud_speech_word_timestamps(cloud::CloudProvider provider, std::string_view model) {
  for (const SpeechModelEntry& entry : kSpeechModels) {
    if (entry.provider == provider && entry.model == model) return entry.word_timestamps;
  }
  return std::nullopt;
}

bool speech_supports_word_timestamps() {
  const cloud::CloudModelConfig speech = settings::cloud_model_for_kind(cloud::CloudModelKind::Speech);
  if (!speech.enabled) return true;
  return cloud_speech_word_timestamps(speech.provider, speech.model).value_or(false);
}

bool llm_model_installed() {
  const auto path = slots::model_file_path("llm.gguf");
  if (!path) return false;
  struct stat st {};
  return ::stat(path->c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         static_cast<std::uintmax_t>(st.st_size) == kLlmModelBytes;
}

bool llm_binary_installed() {
  const std::optional<fs::path> executable = core::running_executable();
  std::error_code error;
  return executable && fs::is_regular_file(executable->parent_path() / "ravelin", error);
}

bool local_llm_installed() { return llm_model_installed() && llm_binary_installed(); }

bool llm_available_for(LlmPurpose purpose, bool (*local_installed)()) {
  const cloud::CloudModelConfig chat = settings::cloud_model_for_kind(cloud::CloudModelKind::Llm);
  if (chat.enabled && usage_for(chat.usage, purpose)) return true;
  const cloud::CloudModelConfig again = settings::cloud_model_for_kind(cloud::CloudModelKind::Llm);
  if (again.harness && !std::holds_alternative<cloud::ApplicationBackend>(again.harness->backend) &&
      usage_for(again.harness->usage, purpose))
    return true;
  return local_installed();
}

}  // namespace quillet::semantic_index
