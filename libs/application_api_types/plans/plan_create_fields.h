// The fields every request that creates a plan shares: its kind, due time, alert offsets and repetition.
// Decoding checks shapes and types only; the plan operations decide which values they accept.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "application_api_types/plans/plan_snapshot.h"
#include "application_api_types/plans/plan_time.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// Closed.
struct PlanCreateFields {
  PlanKind kind = PlanKind::Reminder;
  std::optional<PlanTime> due_time;
  std::vector<std::int32_t> alert_minutes;  // minutes before the due time, in the order given, repeats kept
  std::optional<PlanRecurrence> recurrence;
  bool operator==(const PlanCreateFields&) const = default;
};
const core::json::RecordSpec& describe(const PlanCreateFields*);

}  // namespace quillet::application_api_types
