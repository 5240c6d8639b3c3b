// The local speech model variants: which are installed and which one is in use.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "core/error.h"
#include "settings/app_settings.h"

namespace quillet::settings {

// Whether every file of a variant is in place. The model-slot layer owns that check and installs it at
// start-up; while none is installed, no variant counts as installed.
using VoiceVariantCheck = std::function<bool(VoiceVariant)>;
void install_voice_variant_check(VoiceVariantCheck check);

// Int8 when installed, then Fp32 when installed. Looks at the files on every call.
std::vector<VoiceVariant> installed_voice_variants();

// What choosing the variant in use consults.
struct VoiceVariantSources {
  VoiceVariantCheck installed;
  std::function<core::Result<AppSettings>()> load_settings;
  std::function<std::chrono::steady_clock::time_point()> now;
};

// The variant in use, remembered for five seconds. A remembered answer is reused only while it still holds
// (its variant is installed, or, for none, no variant is installed), so the files are examined on every
// call; what the cache saves is the settings load.
class ActiveVoiceVariantCache {
 public:
  static constexpr std::chrono::seconds kLifetime{5};

  // The user's choice from the settings when that variant is installed; otherwise (no choice, the choice not
  // installed, or the settings unreadable) the first installed variant, Int8 before Fp32; none when nothing
  // is installed. The settings are loaded without holding the cache's lock; of two callers that both
  // compute, the later store wins.
  std::optional<VoiceVariant> active(const VoiceVariantSources& sources);
  // Stores an answer as if it had been computed at `at`.
  void remember(std::optional<VoiceVariant> variant, std::chrono::steady_clock::time_point at);

 private:
  std::mutex mutex_;
  std::optional<std::chrono::steady_clock::time_point> stamp_;
  std::optional<VoiceVariant> variant_;
};

// The variant in use, through the process's cache, the installed check and the process-wide settings.
std::optional<VoiceVariant> active_voice_variant();
// For the command that switches the local speech model: stores its new variant in the process's cache, now.
void remember_active_voice_variant(std::optional<VoiceVariant> variant);

}  // namespace quillet::settings
