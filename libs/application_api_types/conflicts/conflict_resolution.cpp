#include "application_api_types/conflicts/conflicts.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kConflictDecisionsModule = "conflicts";
}

const json::UnitEnumSpec& describe(const ConflictSide*) {
  static const auto spec =
      json::unit_enum<ConflictSide>("ConflictSide", {"local", "remote"}).api_module(kConflictDecisionsModule);
  return spec;
}

const json::RecordSpec& describe(const KeepLocalChoice*) {
  static const auto spec = json::record<KeepLocalChoice>("KeepLocalChoice", json::open).build();
  return spec;
}

const json::RecordSpec& describe(const TakeRemoteChoice*) {
  static const auto spec = json::record<TakeRemoteChoice>("TakeRemoteChoice", json::closed)
                               .field<&TakeRemoteChoice::variant_id>("variant_id")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const KeepBothChoice*) {
  static const auto spec = json::record<KeepBothChoice>("KeepBothChoice", json::closed)
                               .field<&KeepBothChoice::variant_id>("variant_id")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const DecideLaterChoice*) {
  static const auto spec = json::record<DecideLaterChoice>("DecideLaterChoice", json::open).build();
  return spec;
}

const json::RecordSpec& describe(const AcceptDeleteChoice*) {
  static const auto spec = json::record<AcceptDeleteChoice>("AcceptDeleteChoice", json::open).build();
  return spec;
}

// The two optional members are passed over when an array ends early and written as null, but show no default.
const json::RecordSpec& describe(const MergeChoice*) {
  static const auto spec =
      json::record<MergeChoice>("MergeChoice", json::closed)
          .field<&MergeChoice::variant_id>("variant_id")
          .field<&MergeChoice::markdown>("markdown")
          .field<&MergeChoice::metadata_source>("metadata_source")
          .field<&MergeChoice::related_source>("related_source", json::defaulted, json::no_schema_default)
          .field<&MergeChoice::automatic>("automatic", json::defaulted)
          .field<&MergeChoice::expected_base_version>("expected_base_version", json::defaulted, json::no_schema_default)
          .build();
  return spec;
}

const json::TaggedSpec& describe(const ConflictChoice*) {
  static const auto spec =
      json::tagged<ConflictChoice>(
          "ConflictChoice", "kind", json::closed,
          {json::alternative<KeepLocalChoice>("local"), json::alternative<TakeRemoteChoice>("remote"),
           json::alternative<KeepBothChoice>("both"), json::alternative<DecideLaterChoice>("later"),
           json::alternative<AcceptDeleteChoice>("delete"), json::alternative<MergeChoice>("merge")})
          .api_module(kConflictDecisionsModule);
  return spec;
}

// `reviewed_variant_id` stands first: an array that ends before it leaves it none, so it is defaulted.
const json::RecordSpec& describe(const ConflictDecision*) {
  static const auto spec =
      json::record<ConflictDecision>("ConflictDecision", json::closed)
          .api_module(kConflictDecisionsModule)
          .field<&ConflictDecision::reviewed_variant_id>(
              "reviewed_variant_id", json::defaulted, json::omit_none, json::no_schema_default,
              json::doc("Selected provider group for Local/Delete when more than one distinct\n"
                        "remote version exists. A two-side choice never authorizes a third group."))
          .field<&ConflictDecision::conflict_id>("conflict_id")
          .field<&ConflictDecision::expected_revision>("expected_revision")
          .field<&ConflictDecision::choice>("choice")
          .build();
  return spec;
}

const json::RecordSpec& describe(const ConflictPreviewRequest*) {
  static const auto spec = json::record<ConflictPreviewRequest>("ConflictPreviewRequest", json::closed)
                               .api_module(kConflictDecisionsModule)
                               .field<&ConflictPreviewRequest::decision>("decision")
                               .field<&ConflictPreviewRequest::related>("related", json::defaulted)
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ConflictObservation*) {
  static const auto spec = json::record<ConflictObservation>("ConflictObservation", json::closed)
                               .api_module(kConflictDecisionsModule)
                               .field<&ConflictObservation::conflict_id>("conflict_id")
                               .field<&ConflictObservation::revision>("revision")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ConflictImpact*) {
  using I = ConflictImpact;
  static const auto spec = json::record<I>("ConflictImpact", json::closed)
                               .api_module(kConflictDecisionsModule)
                               .field<&I::conflict_id>("conflict_id")
                               .field<&I::owner>("owner")
                               .field<&I::choice>("choice")
                               .field<&I::body_changes>("body_changes")
                               .field<&I::settings_changes>("settings_changes")
                               .field<&I::related_data_changes>("related_data_changes")
                               .field<&I::creates_copy>("creates_copy")
                               .field<&I::deletes_local>("deletes_local")
                               .field<&I::writes_provider>("writes_provider")
                               .field<&I::before_body_bytes>("before_body_bytes")
                               .field<&I::after_body_bytes>("after_body_bytes")
                               .field<&I::before_body_digest>("before_body_digest")
                               .field<&I::after_body_digest>("after_body_digest")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ConflictPreview*) {
  static const auto spec = json::record<ConflictPreview>("ConflictPreview", json::closed)
                               .api_module(kConflictDecisionsModule)
                               .field<&ConflictPreview::preview_token>("preview_token")
                               .field<&ConflictPreview::impacts>("impacts")
                               .field<&ConflictPreview::observed_conflicts>("observed_conflicts")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ConflictResolveRequest*) {
  using R = ConflictResolveRequest;
  static const auto spec = json::record<R>("ConflictResolveRequest", json::closed)
                               .api_module(kConflictDecisionsModule)
                               .field<&R::decision>("decision")
                               .field<&R::related>("related", json::defaulted)
                               .field<&R::preview_token>("preview_token")
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

const json::UnitEnumSpec& describe(const ConflictResolutionState*) {
  static const auto spec =
      json::unit_enum<ConflictResolutionState>("ConflictResolutionState",
                                               {"unresolved", "committed", "partially_applied", "interrupted"})
          .api_module(kConflictDecisionsModule);
  return spec;
}

const json::UnitEnumSpec& describe(const ConflictProviderWriteState*) {
  static const auto spec = json::unit_enum<ConflictProviderWriteState>(
                               "ConflictProviderWriteState", {"not_required", "verified", "pending", "unknown"})
                               .api_module(kConflictDecisionsModule);
  return spec;
}

const json::RecordSpec& describe(const ConflictSavedMemoBody*) {
  static const auto spec = json::record<ConflictSavedMemoBody>("ConflictSavedMemoBody", json::closed)
                               .api_module(kConflictDecisionsModule)
                               .field<&ConflictSavedMemoBody::memo_id>("memo_id")
                               .field<&ConflictSavedMemoBody::body_commit_proof>("body_commit_proof")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ConflictResolveResult*) {
  using R = ConflictResolveResult;
  static const auto spec =
      json::record<R>("ConflictResolveResult", json::closed)
          .api_module(kConflictDecisionsModule)
          .field<&R::operation_id>("operation_id")
          .field<&R::status>("status")
          .field<&R::resolved_conflict_ids>("resolved_conflict_ids")
          .field<&R::deferred_conflict_ids>("deferred_conflict_ids")
          .field<&R::unresolved_conflict_ids>("unresolved_conflict_ids")
          .field<&R::resources>("resources")
          .field<&R::saved_memo_bodies>(
              "saved_memo_bodies", json::defaulted, json::omit_empty, json::no_schema_default,
              json::doc("Exact source bytes of saved memos in this operation's local commit.\n"
                        "These proofs contain no Markdown and do not certify metadata or a later state."))
          .field<&R::affected_ids>("affected_ids")
          .field<&R::provider_write_state>("provider_write_state")
          .field<&R::error>("error")
          .build();
  return spec;
}

}  // namespace quillet::application_api_types
