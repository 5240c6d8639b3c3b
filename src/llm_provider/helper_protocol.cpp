#include "llm_provider/helper_protocol.h"

#include "core/json/codec_io.h"

namespace quillet::llm_provider {

namespace json = core::json;

const json::UnitEnumSpec& describe(const PromptCacheFamily*) {
  static const auto spec = json::unit_enum<PromptCacheFamily>(
      "PromptCacheFamily", {"agent", "reviewer", "analysis", "analysis_requirements", "analysis_evidence",
                            "analysis_consolidation", "analysis_result"});
  return spec;
}

const json::RecordSpec& describe(const PromptCacheHint*) {
  using R = PromptCacheHint;
  static const auto spec = json::record<R>("PromptCacheHint", json::closed)
                               .field<&R::family>("family")
                               .field<&R::prefix_bytes>("prefix_bytes")
                               .field<&R::prepared_prefix_bytes>("prepared_prefix_bytes", json::omit_none)
                               .build();
  return spec;
}

const json::RecordSpec& describe(const CachedAgentPayload*) {
  using R = CachedAgentPayload;
  static const auto spec =
      json::record<R>("CachedAgentPayload", json::closed).field<&R::user>("user").field<&R::cache>("cache").build();
  return spec;
}

std::string cached_agent_payload_json(const CachedAgentPayload& payload) { return json::to_text(payload); }

const json::RecordSpec& describe(const PrefixPreparation*) {
  using R = PrefixPreparation;
  static const auto spec = json::record<R>("PrefixPreparation", json::open)
                               .field<&R::prepared_tokens>("prepared_tokens")
                               .field<&R::total_tokens>("total_tokens")
                               .field<&R::complete>("complete")
                               .field<&R::cache_id>("cache_id")
                               .field<&R::rebuilt>("rebuilt")
                               .build();
  return spec;
}

core::Result<PrefixPreparation> read_prefix_preparation(std::string_view text) {
  auto decoded = json::decode_text<PrefixPreparation>(text);
  if (!decoded) return core::fail(std::move(decoded.error().message));
  return std::move(*decoded);
}

}  // namespace quillet::llm_provider
