#include "runtime_diagnostics/memory_sample.h"

namespace quillet::runtime_diagnostics {

namespace json = core::json;

const json::UnitEnumSpec& describe(const MemorySampleKind*) {
  static const auto spec = json::unit_enum<MemorySampleKind>("MemorySampleKind", {"llmMemory"});
  return spec;
}

const json::UnitEnumSpec& describe(const MemorySamplePhase*) {
  static const auto spec = json::unit_enum<MemorySamplePhase>(
      "MemorySamplePhase", {"modelLoaded", "contextReady", "requestFinished", "contextReset"});
  return spec;
}

const json::RecordSpec& describe(const ModelMemorySample*) {
  using S = ModelMemorySample;
  static const auto spec = json::record<S>("ModelMemorySample", json::closed)
                               .field<&S::kind>("kind")
                               .field<&S::process_id>("processId")
                               .field<&S::process_started_ms>("processStartedMs")
                               .field<&S::phase>("phase")
                               .field<&S::metal_device_count>("metalDeviceCount")
                               .field<&S::metal_current_allocated_bytes>("metalCurrentAllocatedBytes")
                               .field<&S::metal_recommended_working_set_bytes>("metalRecommendedWorkingSetBytes")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ModelMemoryEntry*) {
  using E = ModelMemoryEntry;
  static const auto spec = json::record<E>("ModelMemoryEntry", json::closed)
                               .field<&E::sample>("sample", json::flatten)
                               .field<&E::peak_metal_allocated_bytes>("peakMetalAllocatedBytes")
                               .build();
  return spec;
}

}  // namespace quillet::runtime_diagnostics
