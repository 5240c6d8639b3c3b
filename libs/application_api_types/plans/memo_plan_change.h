// One schedule change carried by a memo update and committed in the same transaction as the memo save: create a
// plan on the memo, update one of its plans, or delete one. The enclosing request names the memo and carries the
// idempotency key; an existing plan is bound to the plan revision the caller read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "application_api_types/labels/field_update.h"
#include "application_api_types/plans/plan_snapshot.h"
#include "application_api_types/plans/plan_time.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// The schedule fields of plan creation, standing directly in the change.
struct CreatePlanChange {
  PlanTarget target;
  PlanKind kind = PlanKind::Reminder;
  std::optional<PlanTime> due_time;
  std::vector<std::int32_t> alert_minutes;
  std::optional<PlanRecurrence> recurrence;
  std::optional<std::string> custom_action_text;  // written only when present; empty text is an instruction
  bool operator==(const CreatePlanChange&) const = default;
};
const core::json::RecordSpec& describe(const CreatePlanChange*);

// `kind` and `alert_minutes` are given or not; the other three are kept, cleared or set.
struct UpdatePlanChange {
  std::string plan_id;
  std::string expected_revision;
  std::optional<PlanKind> kind;
  FieldUpdateOf<PlanTime> due_time;
  std::optional<std::vector<std::int32_t>> alert_minutes;
  FieldUpdateOf<PlanRecurrence> recurrence;
  FieldUpdate custom_action_text;
  bool operator==(const UpdatePlanChange&) const = default;
};
const core::json::RecordSpec& describe(const UpdatePlanChange*);

struct DeletePlanChange {
  std::string plan_id;
  std::string expected_revision;
  bool operator==(const DeletePlanChange&) const = default;
};
const core::json::RecordSpec& describe(const DeletePlanChange*);

// Tagged by `action`: "create", "update" or "delete"; a member the variant does not declare is refused.
using MemoPlanChange = std::variant<CreatePlanChange, UpdatePlanChange, DeletePlanChange>;
const core::json::TaggedSpec& describe(const MemoPlanChange*);

}  // namespace quillet::application_api_types
