// The JSON values of the records that only an agent task context holds: the frozen strategy preset, the prepared
// task, contract knowledge, the outcome checklist, the pending and repair finals, the objective intent, the
// task-input progress, the runtime scope with its variables, the memo references of a task and the committed
// wave plans; the run target is the application API's AgentRunTarget. The records they share with the
// interpreter's other records are in run_records.h, with the same conventions: core::json::to_value(record) gives
// the JSON value, members sorted by name, and comments mark the members that are not always written.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "agent_task/run_records.h"
#include "application_api_types/jobs/agent_requests.h"

namespace quillet::agent_task {

// The fixed identifiers every written strategy preset carries, each a single text.
enum class PresetIdentity { BatchSourceWorkspaceV31 };
enum class PresetDecision { LiteralInlineSourcesV15 };
enum class PresetDiscovery { QueryV1 };
enum class PresetEvidence { BoundedBindingsV2 };
enum class PresetReview { FinalOnlyOutcomesV10 };

struct FrozenPreset {
  std::uint32_t version = 0;
  PresetIdentity id = PresetIdentity::BatchSourceWorkspaceV31;
  PresetDecision decision = PresetDecision::LiteralInlineSourcesV15;
  PresetDiscovery discovery = PresetDiscovery::QueryV1;
  PresetEvidence evidence = PresetEvidence::BoundedBindingsV2;
  PresetReview review = PresetReview::FinalOnlyOutcomesV10;
  std::string prompt_bundle_hash;
  std::string catalogue_revision;
  std::string hash;
  bool operator==(const FrozenPreset&) const = default;
};

struct CompletionReview {
  std::string status;
  std::optional<std::string> reason;
  std::optional<SavedMemoTotalMethod> method;  // when present
  bool operator==(const CompletionReview&) const = default;
};

// The target a run was started for: the application API's agent run target.
using application_api_types::AgentRunTarget;
using application_api_types::MemoRunTarget;
using application_api_types::PlanRunTarget;

enum class PreparationMethod { Direct, Compiled };

struct PreparedTask {
  std::string version;
  JobInputSnapshot input;
  std::string request_digest;
  std::uint64_t request_prefix_bytes = 0;
  std::optional<std::string> instance_date;
  std::string text_digest;
  std::string text;
  PreparationMethod method = PreparationMethod::Direct;
  bool operator==(const PreparedTask&) const = default;
};

struct ContractKnowledge {
  std::map<std::string, std::string> contracts;
  bool empty() const { return contracts.empty(); }
  bool operator==(const ContractKnowledge&) const = default;
};

struct Obligation {
  std::string outcome;
  std::string evidence_needed;
  bool operator==(const Obligation&) const = default;
};

struct ObligationPlan {
  PlanBasis basis;
  std::vector<Obligation> obligations;
  bool operator==(const ObligationPlan&) const = default;
};

struct PendingFinal {
  std::string answer;
  std::string validation_note;
  PlanBasis basis;
  std::uint32_t scope_generation = 0;
  bool operator==(const PendingFinal&) const = default;
};

struct RepairFinal {
  std::string answer;
  PlanBasis basis;
  bool ready = false;
  bool operator==(const RepairFinal&) const = default;
};

struct ObjectiveIntent {
  std::string request_fingerprint;
  SavedMemoTotalMethod method = SavedMemoTotalMethod::V1;
  bool operator==(const ObjectiveIntent&) const = default;
};

struct PreparedConsumption {
  JobInputSnapshot input;
  PreparationMethod method = PreparationMethod::Direct;
  Json receipt;
  bool operator==(const PreparedConsumption&) const = default;
};

// A range [first, second], written as a two-element array.
struct CoverageRange {
  std::uint64_t first = 0;
  std::uint64_t second = 0;
  bool operator==(const CoverageRange&) const = default;
};

// Written by the task context only while it has a range or a prepared part (empty()).
struct Coverage {
  std::uint32_t presentation_version = 0;
  std::vector<CoverageRange> ranges;
  std::optional<PreparedConsumption> prepared;  // when present
  bool empty() const { return ranges.empty() && !prepared; }
  bool operator==(const Coverage&) const = default;
};

struct ToolSource {
  std::string name;
  bool operator==(const ToolSource&) const = default;
};
struct AgentSource {
  std::string goal;
  bool operator==(const AgentSource&) const = default;
};
struct UserInputSource {
  bool operator==(const UserInputSource&) const = default;
};
struct LiteralSource {
  bool operator==(const LiteralSource&) const = default;
};
// Tagged by "kind": "tool" (with "name"), "agent" (with "goal"), "user_input", "literal".
using ValueSource = std::variant<ToolSource, AgentSource, UserInputSource, LiteralSource>;

struct ScopeVar {
  Json value;
  ValueSource source;
  std::uint32_t written_at = 0;
  InputEvidence inputs;                                     // when it has bindings or is truncated
  bool consumed_by_wave = false;                            // when set
  std::optional<std::map<std::string, std::string>> arguments;  // when present
  bool operator==(const ScopeVar&) const = default;
};

struct Scope {
  std::map<std::string, ScopeVar> vars;
  std::vector<std::string> order;
  std::uint32_t next_step_index = 0;
  std::map<std::string, CommittedApplicationCall> committed_application_calls;  // when not empty
  std::vector<WaveCheckpoint> wave_checkpoints;                                 // when not empty
  std::map<std::string, ProducedOutput> produced_outputs;                       // when not empty
  std::map<std::string, MutationObservation> mutation_observations;             // when not empty
  std::optional<PreparedCall> pending_application_call;                        // when present
  std::optional<std::set<std::string>> presented_results;  // when present; a present empty set is []
  bool operator==(const Scope&) const = default;
};

struct MemoRefs {
  std::vector<MemoRef> read;
  std::vector<MemoRef> created;
  std::vector<MemoRef> edited;
  std::vector<MemoRef> deleted;
  std::vector<CitationGroup> cited;
  bool operator==(const MemoRefs&) const = default;
};

// A chain of wave plans: the members of a wave plan line, then the following plan under "then" (null at the
// end of the chain).
struct NextWavePlan {
  WavePlanLine line;
  std::unique_ptr<NextWavePlan> then;

  NextWavePlan() = default;
  NextWavePlan(WavePlanLine line, std::unique_ptr<NextWavePlan> then) : line(std::move(line)), then(std::move(then)) {}
  NextWavePlan(const NextWavePlan& other);
  NextWavePlan& operator=(const NextWavePlan& other);
  NextWavePlan(NextWavePlan&&) noexcept = default;
  NextWavePlan& operator=(NextWavePlan&&) noexcept = default;
  ~NextWavePlan();
  bool operator==(const NextWavePlan& other) const;
};

const core::json::UnitEnumSpec& describe(const PresetIdentity*);
const core::json::UnitEnumSpec& describe(const PresetDecision*);
const core::json::UnitEnumSpec& describe(const PresetDiscovery*);
const core::json::UnitEnumSpec& describe(const PresetEvidence*);
const core::json::UnitEnumSpec& describe(const PresetReview*);
const core::json::RecordSpec& describe(const FrozenPreset*);
const core::json::RecordSpec& describe(const CompletionReview*);
const core::json::UnitEnumSpec& describe(const PreparationMethod*);
const core::json::RecordSpec& describe(const PreparedTask*);
const core::json::RecordSpec& describe(const ContractKnowledge*);
const core::json::RecordSpec& describe(const Obligation*);
const core::json::RecordSpec& describe(const ObligationPlan*);
const core::json::RecordSpec& describe(const PendingFinal*);
const core::json::RecordSpec& describe(const RepairFinal*);
const core::json::RecordSpec& describe(const ObjectiveIntent*);
const core::json::RecordSpec& describe(const PreparedConsumption*);
const core::json::RecordSpec& describe(const Coverage*);
const core::json::RecordSpec& describe(const ToolSource*);
const core::json::RecordSpec& describe(const AgentSource*);
const core::json::RecordSpec& describe(const UserInputSource*);
const core::json::RecordSpec& describe(const LiteralSource*);
const core::json::TaggedSpec& describe(const ValueSource*);
const core::json::RecordSpec& describe(const ScopeVar*);
const core::json::RecordSpec& describe(const Scope*);
const core::json::RecordSpec& describe(const MemoRefs*);

}  // namespace quillet::agent_task

namespace quillet::core::json {

template <>
struct Codec<agent_task::CoverageRange> {
  static bool decode(Decoder& d, agent_task::CoverageRange& out);
  static void to_value(const agent_task::CoverageRange& v, Json& out);
  static void write(const agent_task::CoverageRange& v, TextWriter& w);
  static void schema(SchemaContext& ctx, Json& out);
};

template <>
struct Codec<agent_task::NextWavePlan> {
  static bool decode(Decoder& d, agent_task::NextWavePlan& out);
  static void to_value(const agent_task::NextWavePlan& v, Json& out);
  static void write(const agent_task::NextWavePlan& v, TextWriter& w);
  static void schema(SchemaContext& ctx, Json& out);
};

}  // namespace quillet::core::json
