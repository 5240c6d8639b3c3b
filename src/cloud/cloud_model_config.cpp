#include "cloud/cloud_model_config.h"

#include "core/json/codec_io.h"

namespace quillet::cloud {

namespace json = core::json;

const json::UnitEnumSpec& describe(const CloudModelKind*) {
  static const auto spec = json::unit_enum<CloudModelKind>("CloudModelKind", {"speech", "llm", "embedding"});
  return spec;
}

const json::UnitEnumSpec& describe(const CloudProvider*) {
  static const auto spec = json::unit_enum<CloudProvider>("CloudProvider", {"openai", "deepseek", "anthropic"});
  return spec;
}

const json::RecordSpec& describe(const LlmUsage*) {
  static const auto spec = json::record<LlmUsage>("LlmUsage", json::open)
                               .field<&LlmUsage::transcription>("transcription", json::defaulted)
                               .field<&LlmUsage::text>("text", json::defaulted)
                               .field<&LlmUsage::agents>("agents", json::defaulted)
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ApplicationBackend*) {
  static const auto spec = json::record<ApplicationBackend>("ApplicationBackend", json::open).build();
  return spec;
}

namespace {

template <class B>
json::RecordSpec outside_tool_spec(const char* name) {
  return json::record<B>(name, json::open)
      .template field<&B::executable>("executable")
      .template field<&B::model>("model", json::omit_none)
      .build();
}

}  // namespace

const json::RecordSpec& describe(const CodexBackend*) {
  static const auto spec = outside_tool_spec<CodexBackend>("CodexBackend");
  return spec;
}

const json::RecordSpec& describe(const ClaudeCodeBackend*) {
  static const auto spec = outside_tool_spec<ClaudeCodeBackend>("ClaudeCodeBackend");
  return spec;
}

const json::RecordSpec& describe(const PiBackend*) {
  static const auto spec = outside_tool_spec<PiBackend>("PiBackend");
  return spec;
}

const json::TaggedSpec& describe(const AgentExecutionBackend*) {
  static const auto spec = json::tagged<AgentExecutionBackend>(
      "AgentExecutionBackend", "kind", json::open,
      {json::alternative<ApplicationBackend>("application"), json::alternative<CodexBackend>("codex"),
       json::alternative<ClaudeCodeBackend>("claude_code"), json::alternative<PiBackend>("pi")});
  return spec;
}

const json::RecordSpec& describe(const HarnessRouting*) {
  static const auto spec = json::record<HarnessRouting>("HarnessRouting", json::open)
                               .field<&HarnessRouting::backend>("backend")
                               .field<&HarnessRouting::usage>("usage")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const CloudModelConfig*) {
  using C = CloudModelConfig;
  static const auto spec = json::record<C>("CloudModelConfig", json::open)
                               .field<&C::usage>("usage")
                               .field<&C::harness>("harness", json::omit_none)
                               .field<&C::enabled>("enabled")
                               .field<&C::provider>("provider")
                               .field<&C::model>("model")
                               .build();
  return spec;
}

std::string write_cloud_model_config_json(const CloudModelConfig& config) { return json::to_text(config); }

core::Result<CloudModelConfig> read_cloud_model_config_json(std::string_view text) {
  auto decoded = json::decode_text<CloudModelConfig>(text);
  if (!decoded) return core::fail(std::move(decoded.error().message));
  return std::move(*decoded);
}

}  // namespace quillet::cloud
