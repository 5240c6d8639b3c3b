#include "slots/slot_settings.h"

#include "settings/settings_store.h"

namespace quillet::slots {

SlotSettings slot_settings_of(const settings::AppSettings& settings) {
  return SlotSettings{settings.max_asr_slots, settings.max_llm_slots, settings.max_embedding_slots,
                      settings.keep_standby_slots};
}

SlotSettingsCache::SlotSettingsCache(Loader loader, Clock clock)
    : loader_(loader ? std::move(loader)
                     : Loader([] { return core::Result<settings::AppSettings>(settings::default_app_settings()); })),
      clock_(clock ? std::move(clock) : Clock(&std::chrono::steady_clock::now)) {}

SlotSettings SlotSettingsCache::get() {
  std::lock_guard guard(mutex_);
  const TimePoint now = clock_();
  if (taken_ && now - *taken_ < kLifetime) return value_;
  auto loaded = loader_();
  value_ = slot_settings_of(loaded ? *loaded : settings::default_app_settings());
  taken_ = now;
  return value_;
}

void SlotSettingsCache::invalidate() {
  std::lock_guard guard(mutex_);
  taken_.reset();
}

namespace {

SlotSettingsCache& process_cache() {
  static auto* cache = new SlotSettingsCache([] { return settings::load_app_settings(); });
  return *cache;
}

}  // namespace

SlotSettings cached_slot_settings() { return process_cache().get(); }

void invalidate_slot_settings() { process_cache().invalidate(); }

}  // namespace quillet::slots
