// The requests and results of the plans operations: listing, reading, creating, updating and deleting plans,
// listing a plan's occurrences and marking one complete. Write requests carry the owning memo with the revision
// the caller read; requests that address an existing plan carry the plan's revision. Decoding checks shapes and
// JSON types only; the operations judge ranges, dates and revisions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "application_api_types/core_types/body_proofs.h"
#include "application_api_types/core_types/write_results.h"
#include "application_api_types/labels/field_update.h"
#include "application_api_types/plans/plan_snapshot.h"
#include "application_api_types/plans/plan_time.h"
#include "application_api_types/selections/memo_precondition.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// `plans.list`: absent filters list every plan; the operation accepts a limit of 1 to 200.
struct PlanPageRequest {
  std::optional<std::string> memo_id;
  std::optional<PlanKind> kind;
  core::json::Size limit = 50;
  std::optional<std::string> cursor;
  bool operator==(const PlanPageRequest&) const = default;
};
const core::json::RecordSpec& describe(const PlanPageRequest*);

struct PlanPage {
  std::vector<PlanSnapshot> items;
  std::optional<std::string> next_cursor;
  bool operator==(const PlanPage&) const = default;
};
const core::json::RecordSpec& describe(const PlanPage*);

// `plans.create`.
struct PlanCreateRequest {
  MemoPrecondition owner;
  PlanTarget target;
  PlanKind kind = PlanKind::Reminder;
  std::optional<PlanTime> due_time;
  std::vector<std::int32_t> alert_minutes;
  std::optional<PlanRecurrence> recurrence;
  std::optional<std::string> custom_action_text;  // none: an agent plan runs with its target's text
  std::string idempotency_key;
  bool operator==(const PlanCreateRequest&) const = default;
};
const core::json::RecordSpec& describe(const PlanCreateRequest*);

// `plans.update`: `kind` and `alert_minutes` are given or not (a list replaces every alert); the due time,
// recurrence and instruction are kept, cleared or set.
struct PlanUpdateRequest {
  MemoPrecondition owner;
  std::string plan_id;
  std::string expected_revision;
  std::optional<PlanKind> kind;
  FieldUpdateOf<PlanTime> due_time;
  std::optional<std::vector<std::int32_t>> alert_minutes;
  FieldUpdateOf<PlanRecurrence> recurrence;
  FieldUpdate custom_action_text;
  std::string idempotency_key;
  bool operator==(const PlanUpdateRequest&) const = default;
};
const core::json::RecordSpec& describe(const PlanUpdateRequest*);

// The result of every plan write: the receipt, and the plan state stored with it (a replay returns that state,
// never a later one).
struct PlanMutationResult {
  MutationResult receipt;
  std::optional<PlanSnapshot> plan;
  std::optional<BodyPreservationProof> body_preservation_proof;
  bool operator==(const PlanMutationResult&) const = default;
};
const core::json::RecordSpec& describe(const PlanMutationResult*);

// `plans.delete`.
struct PlanMutationRequest {
  MemoPrecondition owner;
  std::string plan_id;
  std::string expected_revision;
  std::string idempotency_key;
  bool operator==(const PlanMutationRequest&) const = default;
};
const core::json::RecordSpec& describe(const PlanMutationRequest*);

// `plans.occurrences`: the dates are device-local YYYY-MM-DD, both included.
struct PlanOccurrencesRequest {
  std::string memo_id;
  std::string plan_id;
  std::string expected_revision;
  std::string start_date;
  std::string end_date;
  core::json::Size limit = 50;
  std::optional<std::string> cursor;
  bool operator==(const PlanOccurrencesRequest&) const = default;
};
const core::json::RecordSpec& describe(const PlanOccurrencesRequest*);

// `plans.complete` and `plans.uncomplete`: one occurrence by its device-local date.
struct PlanCompletionRequest {
  MemoPrecondition owner;
  std::string plan_id;
  std::string expected_revision;
  std::string instance_date;
  std::string idempotency_key;
  bool operator==(const PlanCompletionRequest&) const = default;
};
const core::json::RecordSpec& describe(const PlanCompletionRequest*);

struct PlanOccurrence {
  std::string plan_id;
  std::string instance_date;
  std::optional<std::string> completed_at;  // UTC, %Y-%m-%dT%H:%M:%SZ; none while not complete
  bool operator==(const PlanOccurrence&) const = default;
};
const core::json::RecordSpec& describe(const PlanOccurrence*);

struct PlanOccurrences {
  PlanSnapshot plan;
  std::vector<PlanOccurrence> items;  // ascending by date, each date once
  std::optional<std::string> next_cursor;
  bool operator==(const PlanOccurrences&) const = default;
};
const core::json::RecordSpec& describe(const PlanOccurrences*);

}  // namespace quillet::application_api_types
