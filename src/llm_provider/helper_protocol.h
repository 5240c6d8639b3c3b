// JSON records of the LLM helper's line protocol that the main program writes or reads: the prompt-cache hint
// and agent payload of cached agent requests, and the helper's answer to a prefix preparation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/json/codec.h"

namespace quillet::llm_provider {

// The role whose fixed prompt text a cached agent request begins with: "agent", "reviewer", "analysis",
// "analysis_requirements", "analysis_evidence", "analysis_consolidation", "analysis_result".
enum class PromptCacheFamily {
  Agent,
  Reviewer,
  Analysis,
  AnalysisRequirements,
  AnalysisEvidence,
  AnalysisConsolidation,
  AnalysisResult,
};
const core::json::UnitEnumSpec& describe(const PromptCacheFamily*);

// Where the reusable prefix of a cached agent request ends: "family", "prefix_bytes" (the byte length of the
// role text) and "prepared_prefix_bytes" (left out when not set).
struct PromptCacheHint {
  PromptCacheFamily family = PromptCacheFamily::Agent;
  std::uint64_t prefix_bytes = 0;
  std::optional<std::uint64_t> prepared_prefix_bytes;

  bool operator==(const PromptCacheHint&) const = default;
};
const core::json::RecordSpec& describe(const PromptCacheHint*);

// The content of a cached agent request: {"user": text, "cache": hint or null}.
struct CachedAgentPayload {
  std::string user;
  std::optional<PromptCacheHint> cache;
};
const core::json::RecordSpec& describe(const CachedAgentPayload*);

// Compact JSON of the payload, members in declaration order.
std::string cached_agent_payload_json(const CachedAgentPayload& payload);

// The helper's answer to a prefix preparation request. Read from a JSON object ("cache_id" may be absent or
// null) or from an array of the five values in this order.
struct PrefixPreparation {
  std::uint64_t prepared_tokens = 0;
  std::uint64_t total_tokens = 0;
  bool complete = false;
  std::optional<std::string> cache_id;
  bool rebuilt = false;

  bool operator==(const PrefixPreparation&) const = default;
};
const core::json::RecordSpec& describe(const PrefixPreparation*);

// Reads a reply text; the error is the JSON reader's message.
core::Result<PrefixPreparation> read_prefix_preparation(std::string_view text);

}  // namespace quillet::llm_provider
