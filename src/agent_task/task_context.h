// The saved context of an agent task: the JSON text stored in `agent_reports.context_json`. Its 37 members are
// read and written here with their storage rules; the nested records among them (review, strategy, scope,
// history steps, checklist, memo references, wave plans, ...) are held as the JSON values they were read as,
// and written back as read; the records' own JSON forms (task_records.h, run_records.h) give those values when
// a context is built from records. core::json::to_value(context) is the context's JSON object, members sorted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/error.h"
#include "core/json/codec.h"

namespace quillet::agent_task {

using Json = nlohmann::json;

enum class AgentTaskState { Running, WaitingForUser, Completed, Failed };
enum class ActivityPhase { Working, Checking };
enum class ErrorReason { Cancelled, ExecutionFailed };

const core::json::UnitEnumSpec& describe(const AgentTaskState*);
const core::json::UnitEnumSpec& describe(const ActivityPhase*);
const core::json::UnitEnumSpec& describe(const ErrorReason*);

// A nested record held as its JSON value. Null is never read into one (a stored null fails the read); an empty
// value (JSON null) is what an absent member leaves.
struct HeldRecord {
  Json value;
  bool empty() const { return value.is_null(); }
  friend bool operator==(const HeldRecord&, const HeldRecord&) = default;
};

struct AgentTaskContext {
  std::optional<std::string> assistant_chat_id;
  std::optional<std::string> display_request;
  std::optional<Json> completion_review;
  std::uint32_t completion_disputes = 0;
  std::vector<std::string> review_repair_tools;
  std::optional<ActivityPhase> activity_phase;
  std::optional<Json> execution_backend;
  std::optional<Json> strategy;
  std::optional<Json> application_model;
  std::string report_id;
  std::string session_id;
  std::optional<std::string> execution_id;
  std::optional<Json> task_input;
  std::optional<Json> bound_target;
  std::optional<Json> prepared_task;
  std::optional<Json> request_context;
  HeldRecord contract_knowledge;
  std::optional<std::string> previous_intent;
  std::optional<Json> obligations;
  std::optional<Json> pending_final;
  std::optional<Json> repair_final;
  std::optional<Json> objective_intent;
  HeldRecord task_input_progress;
  std::string user_request;
  bool replan_after_user_input = false;
  AgentTaskState state = AgentTaskState::Running;
  HeldRecord scope;
  std::vector<Json> history;
  std::optional<std::uint64_t> history_effects_applied;
  std::optional<Json> final_answer;
  std::optional<std::string> error;
  std::optional<ErrorReason> error_reason;
  std::optional<std::string> instance_date;
  HeldRecord memo_refs{empty_memo_refs()};
  std::vector<std::string> completed;
  std::vector<Json> committed_waves;
  std::optional<Json> committed_next;

  // The memo references of a task that has dealt with no memo.
  static Json empty_memo_refs();

  friend bool operator==(const AgentTaskContext&, const AgentTaskContext&) = default;
};

const core::json::RecordSpec& describe(const AgentTaskContext*);

// Reads a stored context (object or positional form); fails as a whole, with the decoder's text.
core::Result<AgentTaskContext> decode_agent_task_context(std::string_view text);

// The compact JSON text of a context, members in declaration order.
std::string encode_agent_task_context(const AgentTaskContext& context);

// For the migration that slims stored contexts: none when `text` is not a context of the current format;
// otherwise the context written back by the encoder.
std::optional<core::Result<std::string>> rewrite_stored_agent_task_context(std::string_view text);

}  // namespace quillet::agent_task

namespace quillet::core::json {

template <>
struct Codec<agent_task::HeldRecord> {
  static bool decode(Decoder& d, agent_task::HeldRecord& out) {
    return detail::decode_any_but_null(d, out.value, "a nested record");
  }
  static void to_value(const agent_task::HeldRecord& v, Json& out) { Codec<Json>::to_value(v.value, out); }
  static void write(const agent_task::HeldRecord& v, TextWriter& w) { Codec<Json>::write(v.value, w); }
  static void schema(SchemaContext& ctx, Json& out) { Codec<Json>::schema(ctx, out); }
};

}  // namespace quillet::core::json
