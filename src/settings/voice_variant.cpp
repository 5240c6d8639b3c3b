#include "settings/voice_variant.h"

#include <utility>

#include "settings/settings_store.h"

namespace quillet::settings {

namespace {

std::mutex g_check_mutex;
VoiceVariantCheck g_check;

bool installed_by_hook(VoiceVariant variant) {
  VoiceVariantCheck check;
  {
    std::lock_guard guard(g_check_mutex);
    check = g_check;
  }
  return check && check(variant);
}

std::vector<VoiceVariant> installed_with(const VoiceVariantCheck& installed) {
  std::vector<VoiceVariant> variants;
  for (VoiceVariant variant : {VoiceVariant::Int8, VoiceVariant::Fp32}) {
    if (installed(variant)) variants.push_back(variant);
  }
  return variants;
}

ActiveVoiceVariantCache& process_cache() {
  static ActiveVoiceVariantCache cache;
  return cache;
}

const VoiceVariantSources& process_sources() {
  static const VoiceVariantSources sources{
      &installed_by_hook,
      [] { return load_app_settings(); },
      [] { return std::chrono::steady_clock::now(); },
  };
  return sources;
}

}  // namespace

void install_voice_variant_check(VoiceVariantCheck check) {
  std::lock_guard guard(g_check_mutex);
  g_check = std::move(check);
}

std::vector<VoiceVariant> installed_voice_variants() { return installed_with(&installed_by_hook); }

std::optional<VoiceVariant> ActiveVoiceVariantCache::active(const VoiceVariantSources& sources) {
  {
    std::lock_guard guard(mutex_);
    if (stamp_) {
      const auto now = sources.now();
      const bool fresh = now < *stamp_ || now - *stamp_ < kLifetime;
      const bool valid = variant_ ? sources.installed(*variant_) : installed_with(sources.installed).empty();
      if (fresh && valid) return variant_;
    }
  }

  std::optional<VoiceVariant> answer;
  auto settings = sources.load_settings();
  if (settings && settings->active_voice_variant && sources.installed(*settings->active_voice_variant)) {
    answer = settings->active_voice_variant;
  } else if (auto installed = installed_with(sources.installed); !installed.empty()) {
    answer = installed.front();
  }

  remember(answer, sources.now());
  return answer;
}

void ActiveVoiceVariantCache::remember(std::optional<VoiceVariant> variant, std::chrono::steady_clock::time_point at) {
  std::lock_guard guard(mutex_);
  stamp_ = at;
  variant_ = variant;
}

std::optional<VoiceVariant> active_voice_variant() { return process_cache().active(process_sources()); }

void remember_active_voice_variant(std::optional<VoiceVariant> variant) {
  process_cache().remember(variant, std::chrono::steady_clock::now());
}

}  // namespace quillet::settings
