#include "settings/memory_policy.h"

#include <unistd.h>

#include <algorithm>

#include "settings/cloud_models.h"
#include "settings/voice_variant.h"

namespace quillet::settings {

namespace {

constexpr std::uint64_t kMiB = 1024ull * 1024;
constexpr std::uint64_t kGiB = 1024 * kMiB;

constexpr std::uint64_t kCloudNeed = 64 * kMiB;
constexpr std::uint64_t kFp32SpeechNeed = 2560 * kMiB;
constexpr std::uint64_t kInt8SpeechNeed = 768 * kMiB;
constexpr std::uint64_t kLocalLlmNeed = 14 * kGiB;
constexpr std::uint64_t kSmallestReserve = 2 * kGiB;

std::optional<std::uint64_t> physical_memory_bytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return std::nullopt;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
}

}  // namespace

bool parallel_audio_llm_allowed(std::optional<std::uint64_t> physical_memory, bool cloud_speech_enabled,
                                std::optional<VoiceVariant> voice_variant, bool local_llm_required) {
  if (!physical_memory) return false;
  const std::uint64_t memory = *physical_memory;
  std::uint64_t speech_need = kInt8SpeechNeed;
  if (cloud_speech_enabled) speech_need = kCloudNeed;
  else if (voice_variant == VoiceVariant::Fp32) speech_need = kFp32SpeechNeed;
  const std::uint64_t llm_need = local_llm_required ? kLocalLlmNeed : kCloudNeed;
  const std::uint64_t reserve = std::max(memory / 3, kSmallestReserve);
  const std::uint64_t available = reserve > memory ? 0 : memory - reserve;
  return speech_need + llm_need <= available;
}

bool parallel_audio_llm_allowed() {
  const auto memory = physical_memory_bytes();
  if (!memory) return false;
  const bool cloud_speech = cloud_model_for_kind(cloud::CloudModelKind::Speech).enabled;
  const auto variant = cloud_speech ? std::nullopt : active_voice_variant();
  return parallel_audio_llm_allowed(memory, cloud_speech, variant, local_llm_required());
}

}  // namespace quillet::settings
