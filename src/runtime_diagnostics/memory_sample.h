// One memory measurement of one LLM helper process, as the helper reports it in a runtime event of kind
// "llmMemory", and the entry the diagnostics store keeps for each helper process instance.
#pragma once

#include <cstdint>
#include <optional>

#include "core/json/codec.h"

namespace quillet::runtime_diagnostics {

// The one kind of memory sample: "llmMemory".
enum class MemorySampleKind { LlmMemory };
const core::json::UnitEnumSpec& describe(const MemorySampleKind*);

// The point in the helper's work at which a sample was taken: "modelLoaded", "contextReady",
// "requestFinished", "contextReset".
enum class MemorySamplePhase { ModelLoaded, ContextReady, RequestFinished, ContextReset };
const core::json::UnitEnumSpec& describe(const MemorySamplePhase*);

// Read strictly: exactly these seven members, each of its type and range (the two byte counts may be null or
// absent).
struct ModelMemorySample {
  MemorySampleKind kind = MemorySampleKind::LlmMemory;
  std::uint32_t process_id = 0;            // "processId"; 0 is never a valid sample
  std::uint64_t process_started_ms = 0;    // "processStartedMs"; with the id, names one process instance
  MemorySamplePhase phase = MemorySamplePhase::ModelLoaded;
  std::uint16_t metal_device_count = 0;    // "metalDeviceCount", 0 to 16
  std::optional<std::uint64_t> metal_current_allocated_bytes;       // "metalCurrentAllocatedBytes"
  std::optional<std::uint64_t> metal_recommended_working_set_bytes;  // "metalRecommendedWorkingSetBytes"

  friend bool operator==(const ModelMemorySample&, const ModelMemorySample&) = default;
};
const core::json::RecordSpec& describe(const ModelMemorySample*);

// The latest sample of one process instance with the largest current allocation seen among that instance's
// samples ("peakMetalAllocatedBytes", null while none had one). Written with both byte members present.
struct ModelMemoryEntry {
  ModelMemorySample sample;
  std::optional<std::uint64_t> peak_metal_allocated_bytes;

  friend bool operator==(const ModelMemoryEntry&, const ModelMemoryEntry&) = default;
};
const core::json::RecordSpec& describe(const ModelMemoryEntry*);

}  // namespace quillet::runtime_diagnostics
