// The JSON values of the agent interpreter's records: step records with their model calls and environment,
// argument expressions, memo references and citations, the members of the runtime scope, the plan basis. The
// captured task input and the request context (with the UI presentation of the time of the request) are the
// application API's JobInputSnapshot and RequestContextSnapshot; the cloud model configuration and the execution
// backend are cloud::CloudModelConfig and cloud::AgentExecutionBackend.
//
// Each record is declared once on the codec: core::json::to_value(record) is its JSON value (members in
// ascending byte order of their names), and add_member (below) places one field under a name of an object being
// built. Members are written always unless a comment says: "when present" (an absent optional is left out),
// "when not empty" (an empty list, map, set or text is left out), "when set" (a flag written only as true).
// Numbers taken from record fields are non-negative integers; held JSON values are copied as they are.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "application_api_types/request_context/captured_context.h"
#include "application_api_types/shared/shared_records.h"
#include "cloud/cloud_model_config.h"
#include "core/json/codec.h"

namespace quillet::agent_task {

using Json = nlohmann::json;

// ---- Expressions ---------------------------------------------------------------------------------------------

struct Expr;
struct LiteralExpr {
  Json value;
  bool operator==(const LiteralExpr&) const = default;
};
struct VariableExpr {
  std::string name;
  bool operator==(const VariableExpr&) const = default;
};
struct PathExpr {
  std::string var;
  std::string pointer;
  bool operator==(const PathExpr&) const = default;
};
struct ExactPathExpr {
  std::string var;
  std::string pointer;
  bool operator==(const ExactPathExpr&) const = default;
};
struct BoundJsonExpr {
  Json template_value;                  // "template"
  std::map<std::string, Expr> bindings;
  bool operator==(const BoundJsonExpr&) const;
};
struct SliceExpr {
  std::string var;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  bool operator==(const SliceExpr&) const = default;
};
struct FormatExpr {
  std::string template_text;  // "template"
  std::vector<Expr> args;
  std::map<std::string, Expr> named_args;
  bool operator==(const FormatExpr&) const;
};
// Tagged by "kind": "lit", "var", "path", "exact_path", "bound_json", "slice", "fmt".
using ExprVariant =
    std::variant<LiteralExpr, VariableExpr, PathExpr, ExactPathExpr, BoundJsonExpr, SliceExpr, FormatExpr>;
struct Expr {
  ExprVariant node;
  bool operator==(const Expr&) const = default;
};

// ---- Wave plans, memo references --------------------------------------------------------------------------

struct WavePlanLine {
  std::optional<std::string> out;        // when present
  std::optional<std::string> operation;  // when present
  std::map<std::string, Expr> args;      // when not empty
  std::string goal;
  std::vector<std::string> needs;
  std::string uses;
  bool operator==(const WavePlanLine&) const = default;
};

enum class MemoRefKind { Memo, MemoWithDueDate, MemoAssignedToAi };
struct MemoRef {
  std::string id;
  std::string title;
  MemoRefKind kind = MemoRefKind::Memo;
  std::string content;  // when not empty
  std::string reason;   // when not empty
  bool operator==(const MemoRef&) const = default;
};

enum class CitationKind { Agent, Created, Edited, Deleted };
struct CitationGroup {
  std::string reason;
  CitationKind kind = CitationKind::Agent;
  std::vector<MemoRef> memos;
  bool operator==(const CitationGroup&) const = default;
};

// ---- Step records -------------------------------------------------------------------------------------------

struct ToolStep {
  std::string tool;
  bool operator==(const ToolStep&) const = default;
};
struct AgentStep {
  bool operator==(const AgentStep&) const = default;
};
struct PlanStep {
  bool operator==(const PlanStep&) const = default;
};
struct ReturnStep {
  bool operator==(const ReturnStep&) const = default;
};
// Tagged by "kind": "tool" (with "tool"), "agent", "plan", "return".
using StepRecordKind = std::variant<ToolStep, AgentStep, PlanStep, ReturnStep>;

struct LlmCallTrace {
  std::string role;
  std::string prompt;
  std::string raw_response;
  std::optional<std::vector<std::string>> repair_tool_advice;  // when present
  std::optional<std::string> model;                            // when present
  std::optional<std::uint64_t> duration_ms;                    // when present
  bool operator==(const LlmCallTrace&) const = default;
};

struct EnvSnapshot {
  std::optional<std::uint64_t> retained_scope_count;    // when present
  std::optional<std::uint64_t> presented_result_count;  // when present
  std::map<std::string, Json> scope;
  std::map<std::string, Json> scope_sources;
  std::uint64_t completed_len = 0;
  std::vector<std::string> completed;  // when not empty
  std::optional<std::string> last_error;
  bool operator==(const EnvSnapshot&) const = default;
};

// The one verification a step can carry: "saved_memo_total_v1".
enum class SavedMemoTotalMethod { V1 };

struct StepRecord {
  std::uint64_t index = 0;
  bool runtime_preparation = false;  // when set
  StepRecordKind kind;
  std::string goal;
  std::string purpose;
  std::string out;
  Json args;
  std::string result_preview;
  Json result_full;
  std::optional<Json> result_raw;  // when present
  std::vector<std::string> scope_added;
  std::optional<std::string> error;
  std::vector<LlmCallTrace> llm_calls;
  bool validator_called = false;  // when set
  EnvSnapshot env;
  std::vector<std::string> plan_lines;     // when not empty
  std::vector<WavePlanLine> waves_plan;    // when not empty
  std::optional<std::string> validator_note;         // when present
  std::optional<SavedMemoTotalMethod> verification;  // when present
  bool operator==(const StepRecord&) const = default;
};

// ---- Scope members ------------------------------------------------------------------------------------------

struct CommittedApplicationCall {
  std::string operation;
  std::string out;
  std::string operation_id;
  bool operator==(const CommittedApplicationCall&) const = default;
};

struct InputBinding {
  std::string variable;
  std::string pointer;
  std::uint64_t generation = 0;
  bool operator==(const InputBinding&) const = default;
};

// {} when it has no bindings and is not truncated.
struct InputEvidence {
  std::vector<InputBinding> bindings;  // when not empty
  bool truncated = false;              // when set
  bool empty() const { return bindings.empty() && !truncated; }
  bool operator==(const InputEvidence&) const = default;
};

struct FutureInput {
  std::string variable;
  std::string producer_key;
  bool operator==(const FutureInput&) const = default;
};

struct WaveCheckpoint {
  std::uint8_t format = 0;
  std::string plan_key;
  std::uint64_t frontier = 0;
  std::vector<InputBinding> inputs;
  InputEvidence provided_by_arguments;
  std::map<std::string, std::string> arguments;
  std::vector<std::string> resources;
  bool complete = false;
  std::vector<FutureInput> future_inputs;                   // when not empty
  std::map<std::string, std::uint64_t> known_generations;  // when not empty
  bool operator==(const WaveCheckpoint&) const = default;
};

struct ProducedOutput {
  std::string variable;
  std::uint64_t generation = 0;
  bool operator==(const ProducedOutput&) const = default;
};

struct MutationObservation {
  std::uint64_t first_observed = 0;
  std::optional<std::map<std::string, std::string>> arguments;
  bool consumed = false;
  std::set<std::string> consumed_projections;  // when not empty; written in ascending byte order
  bool operator==(const MutationObservation&) const = default;
};

struct PreparedCallRequest {
  std::string input_id;
  std::string sha256;
  bool operator==(const PreparedCallRequest&) const = default;
};

struct PreparedCall {
  std::string tool;
  std::string out;
  std::optional<Json> args;                     // when present
  std::optional<PreparedCallRequest> request;  // when present
  InputEvidence inputs;
  bool operator==(const PreparedCall&) const = default;
};

// ---- Plan basis, task input, request context -----------------------------------------------------------------

struct PlanBasis {
  std::string request_fingerprint;
  bool complete_instruction_presented = false;
  std::optional<std::uint64_t> latest_failure_position;
  bool operator==(const PlanBasis&) const = default;
};

// The captured task input and the request context are the application API's records, in their JSON form.
using application_api_types::AppContextSnapshot;
using application_api_types::AppContextState;
using application_api_types::CapturedTextSummary;
using application_api_types::ContextFolder;
using application_api_types::ContextLabels;
using application_api_types::ContextSavedMetadata;
using application_api_types::JobInputSnapshot;
using application_api_types::RequestContextSnapshot;
using application_api_types::TextLayer;
using application_api_types::ViewScreen;
using application_api_types::ViewSummary;
using application_api_types::VisibleDocumentContext;
using application_api_types::VisibleDocumentSource;

// ---- Codec declarations -------------------------------------------------------------------------------------

const core::json::RecordSpec& describe(const LiteralExpr*);
const core::json::RecordSpec& describe(const VariableExpr*);
const core::json::RecordSpec& describe(const PathExpr*);
const core::json::RecordSpec& describe(const ExactPathExpr*);
const core::json::RecordSpec& describe(const BoundJsonExpr*);
const core::json::RecordSpec& describe(const SliceExpr*);
const core::json::RecordSpec& describe(const FormatExpr*);
const core::json::TaggedSpec& describe(const ExprVariant*);
const core::json::RecordSpec& describe(const WavePlanLine*);
const core::json::UnitEnumSpec& describe(const MemoRefKind*);
const core::json::RecordSpec& describe(const MemoRef*);
const core::json::UnitEnumSpec& describe(const CitationKind*);
const core::json::RecordSpec& describe(const CitationGroup*);
const core::json::RecordSpec& describe(const ToolStep*);
const core::json::RecordSpec& describe(const AgentStep*);
const core::json::RecordSpec& describe(const PlanStep*);
const core::json::RecordSpec& describe(const ReturnStep*);
const core::json::TaggedSpec& describe(const StepRecordKind*);
const core::json::RecordSpec& describe(const LlmCallTrace*);
const core::json::RecordSpec& describe(const EnvSnapshot*);
const core::json::UnitEnumSpec& describe(const SavedMemoTotalMethod*);
const core::json::RecordSpec& describe(const StepRecord*);
const core::json::RecordSpec& describe(const CommittedApplicationCall*);
const core::json::RecordSpec& describe(const InputBinding*);
const core::json::RecordSpec& describe(const InputEvidence*);
const core::json::RecordSpec& describe(const FutureInput*);
const core::json::RecordSpec& describe(const WaveCheckpoint*);
const core::json::RecordSpec& describe(const ProducedOutput*);
const core::json::RecordSpec& describe(const MutationObservation*);
const core::json::RecordSpec& describe(const PreparedCallRequest*);
const core::json::RecordSpec& describe(const PreparedCall*);
const core::json::RecordSpec& describe(const PlanBasis*);

// Adds `field` to `object` under `name` in its JSON form, whatever the record's own rule for the member: the
// writer of the enclosing object decides whether the member is present. An absent optional (a job without a
// captured task input or request context, say) is written as null.
template <class T>
void add_member(Json& object, std::string_view name, const T& field) {
  core::json::Codec<T>::to_value(field, object[std::string(name)]);
}

}  // namespace quillet::agent_task

namespace quillet::core::json {

template <>
struct Codec<agent_task::Expr> {
  static bool decode(Decoder& d, agent_task::Expr& out);
  static void to_value(const agent_task::Expr& v, Json& out);
  static void write(const agent_task::Expr& v, TextWriter& w);
  static void schema(SchemaContext& ctx, Json& out);
};

}  // namespace quillet::core::json
