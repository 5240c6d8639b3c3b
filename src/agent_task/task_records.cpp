#include "agent_task/task_records.h"

#include <fmt/format.h>

#include "core/json/codec_io.h"
#include "core/json/decoder.h"

namespace quillet::agent_task {

namespace {

namespace cj = core::json;

}  // namespace

NextWavePlan::NextWavePlan(const NextWavePlan& other)
    : line(other.line), then(other.then ? std::make_unique<NextWavePlan>(*other.then) : nullptr) {}

NextWavePlan& NextWavePlan::operator=(const NextWavePlan& other) {
  if (this != &other) *this = NextWavePlan(other);
  return *this;
}

NextWavePlan::~NextWavePlan() {
  // The chain is released link by link, so that a long chain does not recurse.
  std::unique_ptr<NextWavePlan> next = std::move(then);
  while (next) next = std::move(next->then);
}

bool NextWavePlan::operator==(const NextWavePlan& other) const {
  const NextWavePlan* a = this;
  const NextWavePlan* b = &other;
  for (;;) {
    if (!(a->line == b->line)) return false;
    if (!a->then || !b->then) return !a->then && !b->then;
    a = a->then.get();
    b = b->then.get();
  }
}

const cj::UnitEnumSpec& describe(const PresetIdentity*) {
  static const auto spec = cj::unit_enum<PresetIdentity>("PresetIdentity", {"batch_source_workspace_v31"});
  return spec;
}
const cj::UnitEnumSpec& describe(const PresetDecision*) {
  static const auto spec = cj::unit_enum<PresetDecision>("PresetDecision", {"literal_inline_sources_v15"});
  return spec;
}
const cj::UnitEnumSpec& describe(const PresetDiscovery*) {
  static const auto spec = cj::unit_enum<PresetDiscovery>("PresetDiscovery", {"query_v1"});
  return spec;
}
const cj::UnitEnumSpec& describe(const PresetEvidence*) {
  static const auto spec = cj::unit_enum<PresetEvidence>("PresetEvidence", {"bounded_bindings_v2"});
  return spec;
}
const cj::UnitEnumSpec& describe(const PresetReview*) {
  static const auto spec = cj::unit_enum<PresetReview>("PresetReview", {"final_only_outcomes_v10"});
  return spec;
}

const cj::RecordSpec& describe(const FrozenPreset*) {
  using F = FrozenPreset;
  static const auto spec = cj::record<F>("FrozenPreset", cj::open)
                               .field<&F::version>("version")
                               .field<&F::id>("id")
                               .field<&F::decision>("decision")
                               .field<&F::discovery>("discovery")
                               .field<&F::evidence>("evidence")
                               .field<&F::review>("review")
                               .field<&F::prompt_bundle_hash>("prompt_bundle_hash")
                               .field<&F::catalogue_revision>("catalogue_revision")
                               .field<&F::hash>("hash")
                               .build();
  return spec;
}

const cj::RecordSpec& describe(const CompletionReview*) {
  static const auto spec = cj::record<CompletionReview>("CompletionReview", cj::open)
                               .field<&CompletionReview::status>("status")
                               .field<&CompletionReview::reason>("reason")
                               .field<&CompletionReview::method>("method", cj::omit_none)
                               .build();
  return spec;
}

const cj::UnitEnumSpec& describe(const PreparationMethod*) {
  static const auto spec = cj::unit_enum<PreparationMethod>("PreparationMethod", {"direct", "compiled"});
  return spec;
}

const cj::RecordSpec& describe(const PreparedTask*) {
  using P = PreparedTask;
  static const auto spec = cj::record<P>("PreparedTask", cj::open)
                               .field<&P::version>("version")
                               .field<&P::input>("input")
                               .field<&P::request_digest>("request_digest")
                               .field<&P::request_prefix_bytes>("request_prefix_bytes")
                               .field<&P::instance_date>("instance_date")
                               .field<&P::text_digest>("text_digest")
                               .field<&P::text>("text")
                               .field<&P::method>("method")
                               .build();
  return spec;
}

const cj::RecordSpec& describe(const ContractKnowledge*) {
  static const auto spec = cj::record<ContractKnowledge>("ContractKnowledge", cj::open)
                               .field<&ContractKnowledge::contracts>("contracts")
                               .build();
  return spec;
}

const cj::RecordSpec& describe(const Obligation*) {
  static const auto spec = cj::record<Obligation>("Obligation", cj::open)
                               .field<&Obligation::outcome>("outcome")
                               .field<&Obligation::evidence_needed>("evidence_needed")
                               .build();
  return spec;
}

const cj::RecordSpec& describe(const ObligationPlan*) {
  static const auto spec = cj::record<ObligationPlan>("ObligationPlan", cj::open)
                               .field<&ObligationPlan::basis>("basis")
                               .field<&ObligationPlan::obligations>("obligations")
                               .build();
  return spec;
}

const cj::RecordSpec& describe(const PendingFinal*) {
  static const auto spec = cj::record<PendingFinal>("PendingFinal", cj::open)
                               .field<&PendingFinal::answer>("answer")
                               .field<&PendingFinal::validation_note>("validation_note")
                               .field<&PendingFinal::basis>("basis")
                               .field<&PendingFinal::scope_generation>("scope_generation")
                               .build();
  return spec;
}

const cj::RecordSpec& describe(const RepairFinal*) {
  static const auto spec = cj::record<RepairFinal>("RepairFinal", cj::open)
                               .field<&RepairFinal::answer>("answer")
                               .field<&RepairFinal::basis>("basis")
                               .field<&RepairFinal::ready>("ready")
                               .build();
  return spec;
}

const cj::RecordSpec& describe(const ObjectiveIntent*) {
  static const auto spec = cj::record<ObjectiveIntent>("ObjectiveIntent", cj::open)
                               .field<&ObjectiveIntent::request_fingerprint>("request_fingerprint")
                               .field<&ObjectiveIntent::method>("method")
                               .build();
  return spec;
}

const cj::RecordSpec& describe(const PreparedConsumption*) {
  static const auto spec = cj::record<PreparedConsumption>("PreparedConsumption", cj::open)
                               .field<&PreparedConsumption::input>("input")
                               .field<&PreparedConsumption::method>("method")
                               .field<&PreparedConsumption::receipt>("receipt")
                               .build();
  return spec;
}

const cj::RecordSpec& describe(const Coverage*) {
  static const auto spec = cj::record<Coverage>("Coverage", cj::open)
                               .field<&Coverage::presentation_version>("presentation_version")
                               .field<&Coverage::ranges>("ranges")
                               .field<&Coverage::prepared>("prepared", cj::omit_none)
                               .build();
  return spec;
}

const cj::RecordSpec& describe(const ToolSource*) {
  static const auto spec = cj::record<ToolSource>("ToolSource", cj::open).field<&ToolSource::name>("name").build();
  return spec;
}
const cj::RecordSpec& describe(const AgentSource*) {
  static const auto spec = cj::record<AgentSource>("AgentSource", cj::open).field<&AgentSource::goal>("goal").build();
  return spec;
}
const cj::RecordSpec& describe(const UserInputSource*) {
  static const auto spec = cj::record<UserInputSource>("UserInputSource", cj::open).build();
  return spec;
}
const cj::RecordSpec& describe(const LiteralSource*) {
  static const auto spec = cj::record<LiteralSource>("LiteralSource", cj::open).build();
  return spec;
}

const cj::TaggedSpec& describe(const ValueSource*) {
  static const auto spec = cj::tagged<ValueSource>(
      "ValueSource", "kind", cj::open,
      {cj::alternative<ToolSource>("tool"), cj::alternative<AgentSource>("agent"),
       cj::alternative<UserInputSource>("user_input"), cj::alternative<LiteralSource>("literal")});
  return spec;
}

const cj::RecordSpec& describe(const ScopeVar*) {
  static const auto spec = cj::record<ScopeVar>("ScopeVar", cj::open)
                               .field<&ScopeVar::value>("value")
                               .field<&ScopeVar::source>("source")
                               .field<&ScopeVar::written_at>("written_at")
                               .field<&ScopeVar::inputs>("inputs", cj::defaulted, cj::omit_empty)
                               .field<&ScopeVar::consumed_by_wave>("consumed_by_wave", cj::defaulted, cj::omit_false)
                               .field<&ScopeVar::arguments>("arguments", cj::omit_none)
                               .build();
  return spec;
}

const cj::RecordSpec& describe(const Scope*) {
  using S = Scope;
  static const auto spec =
      cj::record<S>("Scope", cj::open)
          .field<&S::vars>("vars")
          .field<&S::order>("order")
          .field<&S::next_step_index>("next_step_index")
          .field<&S::committed_application_calls>("committed_application_calls", cj::defaulted, cj::omit_empty)
          .field<&S::wave_checkpoints>("wave_checkpoints", cj::defaulted, cj::omit_empty)
          .field<&S::produced_outputs>("produced_outputs", cj::defaulted, cj::omit_empty)
          .field<&S::mutation_observations>("mutation_observations", cj::defaulted, cj::omit_empty)
          .field<&S::pending_application_call>("pending_application_call", cj::omit_none)
          .field<&S::presented_results>("presented_results", cj::omit_none)
          .build();
  return spec;
}

const cj::RecordSpec& describe(const MemoRefs*) {
  static const auto spec = cj::record<MemoRefs>("MemoRefs", cj::open)
                               .field<&MemoRefs::read>("read")
                               .field<&MemoRefs::created>("created")
                               .field<&MemoRefs::edited>("edited")
                               .field<&MemoRefs::deleted>("deleted")
                               .field<&MemoRefs::cited>("cited")
                               .build();
  return spec;
}

}  // namespace quillet::agent_task

namespace quillet::core::json {

using agent_task::CoverageRange;
using agent_task::NextWavePlan;
using agent_task::WavePlanLine;

bool Codec<CoverageRange>::decode(Decoder& d, CoverageRange& out) {
  std::vector<std::uint64_t> pair;
  if (!Codec<std::vector<std::uint64_t>>::decode(d, pair)) return false;
  if (pair.size() != 2) return d.fail(fmt::format("invalid length {}, expected a pair of integers", pair.size()));
  out = CoverageRange{pair[0], pair[1]};
  return true;
}

void Codec<CoverageRange>::to_value(const CoverageRange& v, Json& out) { out = Json::array({v.first, v.second}); }

void Codec<CoverageRange>::write(const CoverageRange& v, TextWriter& w) {
  detail::write_begin_array(w);
  detail::write_unsigned(w, v.first);
  detail::write_unsigned(w, v.second);
  detail::write_end_array(w);
}

void Codec<CoverageRange>::schema(SchemaContext& ctx, Json& out) {
  Codec<std::vector<std::uint64_t>>::schema(ctx, out);
  out["minItems"] = 2;
  out["maxItems"] = 2;
}

// A chain is converted link by link, without recursion: each link's line, then its "then".
void Codec<NextWavePlan>::to_value(const NextWavePlan& v, Json& out) {
  Json* slot = &out;
  for (const NextWavePlan* link = &v; link != nullptr; link = link->then.get()) {
    Codec<WavePlanLine>::to_value(link->line, *slot);
    Json& then = (*slot)["then"];
    then = nullptr;
    slot = &then;
  }
}

void Codec<NextWavePlan>::write(const NextWavePlan& v, TextWriter& w) {
  Json value;
  to_value(v, value);
  detail::write_any(w, value);
}

bool Codec<NextWavePlan>::decode(Decoder& d, NextWavePlan& out) {
  Json value;
  if (!detail::decode_any_but_null(d, value, "struct NextWavePlan")) return false;
  NextWavePlan* link = &out;
  for (;;) {
    if (!value.is_object()) return d.invalid_type("struct NextWavePlan");
    Json then = nullptr;
    if (auto found = value.find("then"); found != value.end()) {
      then = std::move(*found);
      value.erase(found);
    }
    auto line = decode_value<WavePlanLine>(std::move(value));
    if (!line) return d.fail(std::move(line.error().message));
    link->line = std::move(*line);
    if (then.is_null()) return true;
    link->then = std::make_unique<NextWavePlan>();
    link = link->then.get();
    value = std::move(then);
  }
}

void Codec<NextWavePlan>::schema(SchemaContext& ctx, Json& out) {
  Codec<WavePlanLine>::schema(ctx, out);
  out = Json{{"allOf", Json::array({out})}, {"properties", {{"then", {{"type", {"object", "null"}}}}}}};
}

}  // namespace quillet::core::json
