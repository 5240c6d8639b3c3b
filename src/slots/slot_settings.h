// The slot-related settings (the slot limit of each class and whether a standby model stays loaded), read
// through a cache so that the background threads and the scheduler do not load the settings on every pass.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "core/error.h"
#include "settings/app_settings.h"
#include "slots/slot.h"

namespace quillet::slots {

struct SlotSettings {
  std::uint32_t max_asr_slots = 2;
  std::uint32_t max_llm_slots = 2;
  std::uint32_t max_embedding_slots = 1;
  bool keep_standby_slots = true;

  bool operator==(const SlotSettings&) const = default;
};

SlotSettings slot_settings_of(const settings::AppSettings& settings);

// The settings' slot subset, reloaded when the cache is empty or kLifetime old. When the settings cannot be
// loaded, the default settings stand in (and are cached like a loaded answer).
class SlotSettingsCache {
 public:
  static constexpr std::chrono::seconds kLifetime{5};
  using Loader = std::function<core::Result<settings::AppSettings>()>;

  // Without a loader the default settings stand in; without a clock, the steady clock.
  SlotSettingsCache(Loader loader, Clock clock = nullptr);

  SlotSettings get();
  // Empties the cache, so that the next reader loads the settings.
  void invalidate();

 private:
  Loader loader_;
  Clock clock_;
  std::mutex mutex_;
  std::optional<TimePoint> taken_;
  SlotSettings value_;
};

// The process's cache over the application settings of the process-wide database.
SlotSettings cached_slot_settings();
void invalidate_slot_settings();

}  // namespace quillet::slots
