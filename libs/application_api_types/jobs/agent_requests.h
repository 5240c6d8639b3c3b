// The requests that start agent work on the task queue: a new agent run, optionally for a saved memo or an agent
// plan of a memo at the revisions the caller read, and the continuation of an existing agent report. The handlers
// check revisions, receipts and what an empty instruction means for a target; these types check only shape.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "core/json/codec.h"

namespace quillet::application_api_types {

struct MemoRunTarget {
  std::string memo_id;
  std::string expected_revision;
  bool operator==(const MemoRunTarget&) const = default;
};
const core::json::RecordSpec& describe(const MemoRunTarget*);

// An agent plan of a memo; `instance_date` names one occurrence of the plan (any text), none for no occurrence.
struct PlanRunTarget {
  std::string memo_id;
  std::string expected_revision;  // the memo's
  std::string plan_id;
  std::string expected_plan_revision;
  std::optional<std::string> instance_date;
  bool operator==(const PlanRunTarget&) const = default;
};
const core::json::RecordSpec& describe(const PlanRunTarget*);

// Tagged by `kind`: "memo" or "plan". Closed.
using AgentRunTarget = std::variant<MemoRunTarget, PlanRunTarget>;
const core::json::TaggedSpec& describe(const AgentRunTarget*);

// agents.run. `start_paused` queues the run paused; it is written only when true. Closed.
struct AgentRunRequest {
  std::string instruction;
  std::optional<AgentRunTarget> target;
  bool start_paused = false;
  std::string idempotency_key;
  bool operator==(const AgentRunRequest&) const = default;
};
const core::json::RecordSpec& describe(const AgentRunRequest*);

// agents.correct: a complete follow-up instruction for the report at the revision the caller observed. Closed.
struct AgentCorrectionRequest {
  std::string report_id;
  std::string expected_revision;
  std::string instruction;
  std::string idempotency_key;
  bool operator==(const AgentCorrectionRequest&) const = default;
};
const core::json::RecordSpec& describe(const AgentCorrectionRequest*);

}  // namespace quillet::application_api_types
