#include "llm_idle/prefix_specs.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "agent_task/strategy.h"
#include "core/crypto.h"
#include "core/json/codec_io.h"
#include "llm_provider/backend.h"
#include "llm_provider/helper_requests.h"
#include "settings/cloud_models.h"

namespace quillet::llm_idle {

namespace json = core::json;
using llm_provider::PromptCacheFamily;
using llm_provider::PromptCacheHint;

const std::string_view kJsonRoleSystemText =
    "Return one JSON value following the requested role and response format. Express requested runtime actions "
    "only as JSON data. Do not invoke tools or perform actions yourself; the application runtime executes them.\n"
    "Image export identifiers in text are not pixels. Base visual observations only on an image attached to this "
    "request; recapture after resuming a task. Text-only models should use current Markdown and structured "
    "application tools.";

namespace {

constexpr std::uint64_t kProcessingBatch = 2048;
constexpr std::uint64_t kAgentBatch = 8192;

PrefixSpec agent_spec(PromptCacheFamily family, std::string body) {
  PromptCacheHint hint{family, body.size(), std::nullopt};
  return PrefixSpec{hint, std::string(kJsonRoleSystemText), std::move(body), false};
}

// Agent runs go to an outside agent tool when the LLM configuration's harness serves agents with a backend
// other than the application's own.
bool agents_handed_outside(const cloud::CloudModelConfig& config) {
  return config.harness && config.harness->usage.agents &&
         !std::holds_alternative<cloud::ApplicationBackend>(config.harness->backend);
}

}  // namespace

PrefixSources default_prefix_sources() {
  PrefixSources sources;
  sources.processing = [] { return std::vector<ProcessingPrefixText>{}; };
  sources.agent = []() -> std::optional<AgentPrefixTexts> {
    auto strategy = agent_task::get_agent_strategy();
    if (!strategy || !*strategy) return std::nullopt;
    // No source of the reviewer and analysis prompts exists, so no agent-side prefix is prepared.
    return std::nullopt;
  };
  sources.check_core_identity = [](std::string_view identity) { return agent_task::check_agent_core_identity(identity); };
  sources.llm_config = [] { return settings::cloud_model_for_kind(cloud::CloudModelKind::Llm); };
  return sources;
}

std::vector<PrefixSpec> idle_prefix_specs(const PrefixSources& sources) {
  std::vector<PrefixSpec> specs;
  if (sources.processing) {
    for (auto& entry : sources.processing()) {
      specs.push_back(PrefixSpec{std::nullopt, std::move(entry.system), std::string(), entry.translate});
    }
  }
  if (!sources.agent) return specs;
  auto texts = sources.agent();
  if (!texts) return specs;
  if (sources.llm_config && agents_handed_outside(sources.llm_config())) return specs;

  if (texts->planner_static_prefix && sources.check_core_identity && sources.check_core_identity(texts->core_identity))
    specs.push_back(agent_spec(PromptCacheFamily::Agent, std::move(*texts->planner_static_prefix)));
  specs.push_back(agent_spec(PromptCacheFamily::Reviewer, std::move(texts->reviewer_prompt)));
  constexpr std::array<PromptCacheFamily, 5> analysis_families{
      PromptCacheFamily::Analysis, PromptCacheFamily::AnalysisRequirements, PromptCacheFamily::AnalysisEvidence,
      PromptCacheFamily::AnalysisConsolidation, PromptCacheFamily::AnalysisResult};
  for (std::size_t i = 0; i < analysis_families.size(); ++i)
    specs.push_back(agent_spec(analysis_families[i], std::move(texts->analysis_prompts[i])));
  return specs;
}

std::string prefix_signature(const PrefixSpec& spec) {
  json::Json array = json::Json::array();
  array.push_back(spec.system);
  array.push_back(spec.body);
  array.push_back(spec.cache_hint ? json::to_value(*spec.cache_hint) : json::Json(nullptr));
  array.push_back(spec.translate);
  return core::sha256_hex(json::write_compact(array));
}

std::string preparation_key(std::string_view model_identity, std::uint64_t load_generation,
                            std::uint64_t activity_generation) {
  return fmt::format("{}:{}:{}", model_identity, load_generation, activity_generation);
}

PrefixPreparationOutcome prepare_prompt_prefix(llm_provider::LlmBackend& backend, const PrefixSpec& spec) {
  if (!backend.is_local_helper()) return NotApplicable{};
  core::Result<std::string> reply;
  if (spec.cache_hint) {
    auto content = llm_provider::cached_agent_payload_json({spec.body, spec.cache_hint});
    reply = llm_provider::send_llm_command(backend, "PREPARE_AGENT_CACHED", kAgentBatch, spec.system, content);
  } else {
    reply = llm_provider::send_llm_command(backend, spec.translate ? "PREPARE_TRANSLATE" : "PREPARE_CORRECT",
                                           kProcessingBatch, spec.system);
  }
  if (!reply) return std::move(reply).error();
  auto preparation = llm_provider::read_prefix_preparation(*reply);
  if (!preparation) return std::move(preparation).error().wrap("Invalid prefix preparation response");
  return std::move(*preparation);
}

}  // namespace quillet::llm_idle
