// The memory policy: whether the machine has room to keep the speech model and the LLM loaded at the same time.
#pragma once

#include <cstdint>
#include <optional>

#include "settings/app_settings.h"

namespace quillet::settings {

// Decided afresh on every call from the physical memory, the cloud speech configuration, the local variant in
// use and whether a local LLM is required; false when the physical memory cannot be read.
bool parallel_audio_llm_allowed();

// The same decision for given facts. Speech needs 64 MiB with cloud speech enabled, else 2560 MiB for Fp32 and
// 768 MiB for Int8 or no variant; the LLM needs 14 GiB when a local LLM is required, else 64 MiB. A third of
// the memory, at least 2 GiB, stays reserved for the rest of the system; both needs together must fit in the
// remainder (equality allows).
bool parallel_audio_llm_allowed(std::optional<std::uint64_t> physical_memory, bool cloud_speech_enabled,
                                std::optional<VoiceVariant> voice_variant, bool local_llm_required);

}  // namespace quillet::settings
