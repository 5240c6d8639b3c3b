#include "agent_task/run_records.h"

#include "core/json/codec_io.h"

namespace quillet::agent_task {

namespace {

namespace cj = core::json;

// A member left out when empty (or false) reads back as its empty value.
constexpr auto kWhenNotEmpty = cj::omit_empty;
constexpr auto kWhenSet = cj::omit_false;

}  // namespace

bool BoundJsonExpr::operator==(const BoundJsonExpr&) const = default;
bool FormatExpr::operator==(const FormatExpr&) const = default;

const cj::RecordSpec& describe(const LiteralExpr*) {
  static const auto spec = cj::record<LiteralExpr>("LiteralExpr", cj::open).field<&LiteralExpr::value>("value").build();
  return spec;
}

const cj::RecordSpec& describe(const VariableExpr*) {
  static const auto spec =
      cj::record<VariableExpr>("VariableExpr", cj::open).field<&VariableExpr::name>("name").build();
  return spec;
}

const cj::RecordSpec& describe(const PathExpr*) {
  static const auto spec = cj::record<PathExpr>("PathExpr", cj::open)
                               .field<&PathExpr::var>("var")
                               .field<&PathExpr::pointer>("pointer")
                               .build();
  return spec;
}

const cj::RecordSpec& describe(const ExactPathExpr*) {
  static const auto spec = cj::record<ExactPathExpr>("ExactPathExpr", cj::open)
                               .field<&ExactPathExpr::var>("var")
                               .field<&ExactPathExpr::pointer>("pointer")
                               .build();
  return spec;
}

const cj::RecordSpec& describe(const BoundJsonExpr*) {
  static const auto spec = cj::record<BoundJsonExpr>("BoundJsonExpr", cj::open)
                               .field<&BoundJsonExpr::template_value>("template")
                               .field<&BoundJsonExpr::bindings>("bindings")
                               .build();
  return spec;
}

const cj::RecordSpec& describe(const SliceExpr*) {
  static const auto spec = cj::record<SliceExpr>("SliceExpr", cj::open)
                               .field<&SliceExpr::var>("var")
                               .field<&SliceExpr::start>("start")
                               .field<&SliceExpr::end>("end")
                               .build();
  return spec;
}

const cj::RecordSpec& describe(const FormatExpr*) {
  static const auto spec = cj::record<FormatExpr>("FormatExpr", cj::open)
                               .field<&FormatExpr::template_text>("template")
                               .field<&FormatExpr::args>("args")
                               .field<&FormatExpr::named_args>("named_args")
                               .build();
  return spec;
}

const cj::TaggedSpec& describe(const ExprVariant*) {
  static const auto spec = cj::tagged<ExprVariant>(
      "Expr", "kind", cj::open,
      {cj::alternative<LiteralExpr>("lit"), cj::alternative<VariableExpr>("var"), cj::alternative<PathExpr>("path"),
       cj::alternative<ExactPathExpr>("exact_path"), cj::alternative<BoundJsonExpr>("bound_json"),
       cj::alternative<SliceExpr>("slice"), cj::alternative<FormatExpr>("fmt")});
  return spec;
}

const cj::RecordSpec& describe(const WavePlanLine*) {
  static const auto spec = cj::record<WavePlanLine>("WavePlanLine", cj::open)
                               .field<&WavePlanLine::out>("out", cj::omit_none)
                               .field<&WavePlanLine::operation>("operation", cj::omit_none)
                               .field<&WavePlanLine::args>("args", cj::defaulted, kWhenNotEmpty)
                               .field<&WavePlanLine::goal>("goal")
                               .field<&WavePlanLine::needs>("needs")
                               .field<&WavePlanLine::uses>("uses")
                               .build();
  return spec;
}

const cj::UnitEnumSpec& describe(const MemoRefKind*) {
  static const auto spec =
      cj::unit_enum<MemoRefKind>("MemoRefKind", {"memo", "memo_with_due_date", "memo_assigned_to_ai"});
  return spec;
}

const cj::RecordSpec& describe(const MemoRef*) {
  static const auto spec = cj::record<MemoRef>("MemoRef", cj::open)
                               .field<&MemoRef::id>("id")
                               .field<&MemoRef::title>("title")
                               .field<&MemoRef::kind>("kind")
                               .field<&MemoRef::content>("content", cj::defaulted, kWhenNotEmpty)
                               .field<&MemoRef::reason>("reason", cj::defaulted, kWhenNotEmpty)
                               .build();
  return spec;
}

const cj::UnitEnumSpec& describe(const CitationKind*) {
  static const auto spec = cj::unit_enum<CitationKind>("CitationKind", {"agent", "created", "edited", "deleted"});
  return spec;
}

const cj::RecordSpec& describe(const CitationGroup*) {
  static const auto spec = cj::record<CitationGroup>("CitationGroup", cj::open)
                               .field<&CitationGroup::reason>("reason")
                               .field<&CitationGroup::kind>("kind")
                               .field<&CitationGroup::memos>("memos")
                               .build();
  return spec;
}

const cj::RecordSpec& describe(const ToolStep*) {
  static const auto spec = cj::record<ToolStep>("ToolStep", cj::open).field<&ToolStep::tool>("tool").build();
  return spec;
}

const cj::RecordSpec& describe(const AgentStep*) {
  static const auto spec = cj::record<AgentStep>("AgentStep", cj::open).build();
  return spec;
}

const cj::RecordSpec& describe(const PlanStep*) {
  static const auto spec = cj::record<PlanStep>("PlanStep", cj::open).build();
  return spec;
}

const cj::RecordSpec& describe(const ReturnStep*) {
  static const auto spec = cj::record<ReturnStep>("ReturnStep", cj::open).build();
  return spec;
}

const cj::TaggedSpec& describe(const StepRecordKind*) {
  static const auto spec = cj::tagged<StepRecordKind>(
      "StepRecordKind", "kind", cj::open,
      {cj::alternative<ToolStep>("tool"), cj::alternative<AgentStep>("agent"), cj::alternative<PlanStep>("plan"),
       cj::alternative<ReturnStep>("return")});
  return spec;
}

const cj::RecordSpec& describe(const LlmCallTrace*) {
  static const auto spec = cj::record<LlmCallTrace>("LlmCallTrace", cj::open)
                               .field<&LlmCallTrace::role>("role")
                               .field<&LlmCallTrace::prompt>("prompt")
                               .field<&LlmCallTrace::raw_response>("raw_response")
                               .field<&LlmCallTrace::repair_tool_advice>("repair_tool_advice", cj::omit_none)
                               .field<&LlmCallTrace::model>("model", cj::omit_none)
                               .field<&LlmCallTrace::duration_ms>("duration_ms", cj::omit_none)
                               .build();
  return spec;
}

const cj::RecordSpec& describe(const EnvSnapshot*) {
  static const auto spec = cj::record<EnvSnapshot>("EnvSnapshot", cj::open)
                               .field<&EnvSnapshot::retained_scope_count>("retained_scope_count", cj::omit_none)
                               .field<&EnvSnapshot::presented_result_count>("presented_result_count", cj::omit_none)
                               .field<&EnvSnapshot::scope>("scope")
                               .field<&EnvSnapshot::scope_sources>("scope_sources")
                               .field<&EnvSnapshot::completed_len>("completed_len")
                               .field<&EnvSnapshot::completed>("completed", cj::defaulted, kWhenNotEmpty)
                               .field<&EnvSnapshot::last_error>("last_error")
                               .build();
  return spec;
}

const cj::UnitEnumSpec& describe(const SavedMemoTotalMethod*) {
  static const auto spec = cj::unit_enum<SavedMemoTotalMethod>("SavedMemoTotalMethod", {"saved_memo_total_v1"});
  return spec;
}

const cj::RecordSpec& describe(const StepRecord*) {
  using S = StepRecord;
  static const auto spec = cj::record<S>("StepRecord", cj::open)
                               .field<&S::index>("index")
                               .field<&S::runtime_preparation>("runtime_preparation", cj::defaulted, kWhenSet)
                               .field<&S::kind>("kind")
                               .field<&S::goal>("goal")
                               .field<&S::purpose>("purpose")
                               .field<&S::out>("out")
                               .field<&S::args>("args")
                               .field<&S::result_preview>("result_preview")
                               .field<&S::result_full>("result_full")
                               .field<&S::result_raw>("result_raw", cj::omit_none)
                               .field<&S::scope_added>("scope_added")
                               .field<&S::error>("error")
                               .field<&S::llm_calls>("llm_calls")
                               .field<&S::validator_called>("validator_called", cj::defaulted, kWhenSet)
                               .field<&S::env>("env")
                               .field<&S::plan_lines>("plan_lines", cj::defaulted, kWhenNotEmpty)
                               .field<&S::waves_plan>("waves_plan", cj::defaulted, kWhenNotEmpty)
                               .field<&S::validator_note>("validator_note", cj::omit_none)
                               .field<&S::verification>("verification", cj::omit_none)
                               .build();
  return spec;
}

const cj::RecordSpec& describe(const CommittedApplicationCall*) {
  using C = CommittedApplicationCall;
  static const auto spec = cj::record<C>("CommittedApplicationCall", cj::open)
                               .field<&C::operation>("operation")
                               .field<&C::out>("out")
                               .field<&C::operation_id>("operation_id")
                               .build();
  return spec;
}

const cj::RecordSpec& describe(const InputBinding*) {
  static const auto spec = cj::record<InputBinding>("InputBinding", cj::open)
                               .field<&InputBinding::variable>("variable")
                               .field<&InputBinding::pointer>("pointer")
                               .field<&InputBinding::generation>("generation")
                               .build();
  return spec;
}

const cj::RecordSpec& describe(const InputEvidence*) {
  static const auto spec = cj::record<InputEvidence>("InputEvidence", cj::open)
                               .field<&InputEvidence::bindings>("bindings", cj::defaulted, kWhenNotEmpty)
                               .field<&InputEvidence::truncated>("truncated", cj::defaulted, kWhenSet)
                               .build();
  return spec;
}

const cj::RecordSpec& describe(const FutureInput*) {
  static const auto spec = cj::record<FutureInput>("FutureInput", cj::open)
                               .field<&FutureInput::variable>("variable")
                               .field<&FutureInput::producer_key>("producer_key")
                               .build();
  return spec;
}

const cj::RecordSpec& describe(const WaveCheckpoint*) {
  using W = WaveCheckpoint;
  static const auto spec = cj::record<W>("WaveCheckpoint", cj::open)
                               .field<&W::format>("format")
                               .field<&W::plan_key>("plan_key")
                               .field<&W::frontier>("frontier")
                               .field<&W::inputs>("inputs")
                               .field<&W::provided_by_arguments>("provided_by_arguments")
                               .field<&W::arguments>("arguments")
                               .field<&W::resources>("resources")
                               .field<&W::complete>("complete")
                               .field<&W::future_inputs>("future_inputs", cj::defaulted, kWhenNotEmpty)
                               .field<&W::known_generations>("known_generations", cj::defaulted, kWhenNotEmpty)
                               .build();
  return spec;
}

const cj::RecordSpec& describe(const ProducedOutput*) {
  static const auto spec = cj::record<ProducedOutput>("ProducedOutput", cj::open)
                               .field<&ProducedOutput::variable>("variable")
                               .field<&ProducedOutput::generation>("generation")
                               .build();
  return spec;
}

const cj::RecordSpec& describe(const MutationObservation*) {
  using M = MutationObservation;
  static const auto spec = cj::record<M>("MutationObservation", cj::open)
                               .field<&M::first_observed>("first_observed")
                               .field<&M::arguments>("arguments")
                               .field<&M::consumed>("consumed")
                               .field<&M::consumed_projections>("consumed_projections", cj::defaulted, kWhenNotEmpty)
                               .build();
  return spec;
}

const cj::RecordSpec& describe(const PreparedCallRequest*) {
  static const auto spec = cj::record<PreparedCallRequest>("PreparedCallRequest", cj::open)
                               .field<&PreparedCallRequest::input_id>("input_id")
                               .field<&PreparedCallRequest::sha256>("sha256")
                               .build();
  return spec;
}

const cj::RecordSpec& describe(const PreparedCall*) {
  static const auto spec = cj::record<PreparedCall>("PreparedCall", cj::open)
                               .field<&PreparedCall::tool>("tool")
                               .field<&PreparedCall::out>("out")
                               .field<&PreparedCall::args>("args", cj::omit_none)
                               .field<&PreparedCall::request>("request", cj::omit_none)
                               .field<&PreparedCall::inputs>("inputs")
                               .build();
  return spec;
}

const cj::RecordSpec& describe(const PlanBasis*) {
  static const auto spec = cj::record<PlanBasis>("PlanBasis", cj::open)
                               .field<&PlanBasis::request_fingerprint>("request_fingerprint")
                               .field<&PlanBasis::complete_instruction_presented>("complete_instruction_presented")
                               .field<&PlanBasis::latest_failure_position>("latest_failure_position")
                               .build();
  return spec;
}

}  // namespace quillet::agent_task

namespace quillet::core::json {

using agent_task::Expr;
using agent_task::ExprVariant;

bool Codec<Expr>::decode(Decoder& d, Expr& out) { return Codec<ExprVariant>::decode(d, out.node); }
void Codec<Expr>::to_value(const Expr& v, Json& out) { Codec<ExprVariant>::to_value(v.node, out); }
void Codec<Expr>::write(const Expr& v, TextWriter& w) { Codec<ExprVariant>::write(v.node, w); }
void Codec<Expr>::schema(SchemaContext& ctx, Json& out) { Codec<ExprVariant>::schema(ctx, out); }

}  // namespace quillet::core::json
