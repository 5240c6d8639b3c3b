// The prompt prefixes that the LLM helper can prepare ahead of time: the fixed texts that requests to the
// local helper begin with (the processing prompts and, when agent runs use the local model, the agent-side role
// prompts), their signatures, and the one request that prepares one of them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cloud/cloud_model_config.h"
#include "core/error.h"
#include "llm_provider/helper_protocol.h"

namespace quillet::llm_provider {
class LlmBackend;
}

namespace quillet::llm_idle {

// The system text of every agent-side prefix: the JSON-role instruction, a line feed, and the note on image
// export identifiers.
extern const std::string_view kJsonRoleSystemText;

// One prefix to prepare. Processing prefixes have no cache hint and an empty body; agent-side prefixes carry
// the hint {family, prefix_bytes = the body's byte length}.
struct PrefixSpec {
  std::optional<llm_provider::PromptCacheHint> cache_hint;
  std::string system;
  std::string body;
  bool translate = false;  // processing prefixes: the translation variant

  bool operator==(const PrefixSpec&) const = default;
};

// The processing prompt of one standard processing cache entry and whether it is the translation variant.
struct ProcessingPrefixText {
  std::string system;
  bool translate = false;
};

// The texts of the agent-side prefixes, taken from the current agent strategy and the agent runtime.
struct AgentPrefixTexts {
  std::string core_identity;  // of the current strategy's agent core
  std::optional<std::string> planner_static_prefix;
  std::string reviewer_prompt;
  // The analysis prompts in the order focused sub-agent, requirements, evidence, consolidation, result.
  std::array<std::string, 5> analysis_prompts;
};

// Where the prefix list comes from.
struct PrefixSources {
  // The standard processing cache entries of the prefix store, in the store's order, with their prompts.
  std::function<std::vector<ProcessingPrefixText>()> processing;
  // The agent-side texts when an agent strategy is available; none otherwise.
  std::function<std::optional<AgentPrefixTexts>()> agent;
  // Whether an agent core identity is accepted.
  std::function<bool(std::string_view)> check_core_identity;
  // The cloud configuration of the LLM kind.
  std::function<cloud::CloudModelConfig()> llm_config;
};

// The sources of the running program. The prefix store holds no standard processing entries and the agent
// side supplies no prompts, so the list they give is empty.
PrefixSources default_prefix_sources();

// The prefix list, in this order: one processing prefix per processing entry; then, only when agent texts are
// available and agent runs are not handed to an outside agent tool (the LLM configuration's harness serves
// agents with a backend other than the application's), the planner prefix ("agent"; only when the strategy's
// core identity is accepted and the planner's static prefix exists), the reviewer prefix ("reviewer") and the
// five analysis prefixes ("analysis", "analysis_requirements", "analysis_evidence", "analysis_consolidation",
// "analysis_result").
std::vector<PrefixSpec> idle_prefix_specs(const PrefixSources& sources);

// Lower-case hexadecimal SHA-256 of the compact JSON array [system, body, cache_hint or null, translate].
std::string prefix_signature(const PrefixSpec& spec);

// "<model identity>:<slot load generation>:<LLM activity generation>".
std::string preparation_key(std::string_view model_identity, std::uint64_t load_generation,
                            std::uint64_t activity_generation);

// The backend is not the local helper: nothing was sent.
struct NotApplicable {};
using PrefixPreparationOutcome = std::variant<NotApplicable, core::Error, llm_provider::PrefixPreparation>;

// Asks the local helper behind `backend` to prepare `spec`: "PREPARE_TRANSLATE" (translation) or
// "PREPARE_CORRECT" with batch size 2048 and no content for a processing prefix, "PREPARE_AGENT_CACHED" with
// batch size 8192 and the content {"user": body, "cache": hint} for an agent-side one; the prompt is the system
// text. An exchange error is returned as it is; a reply that does not read as a PrefixPreparation gives
// "Invalid prefix preparation response" with the reader's message as its cause.
PrefixPreparationOutcome prepare_prompt_prefix(llm_provider::LlmBackend& backend, const PrefixSpec& spec);

}  // namespace quillet::llm_idle
