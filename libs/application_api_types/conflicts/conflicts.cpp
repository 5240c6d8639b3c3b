#include "application_api_types/conflicts/conflicts.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kConflictsModule = "conflicts";
}

const json::UnitEnumSpec& describe(const ConflictContentPart*) {
  static const auto spec =
      json::unit_enum<ConflictContentPart>("ConflictContentPart", {"markdown", "metadata"}).api_module(kConflictsModule);
  return spec;
}

// The conflict requests are read by the common argument reading of the memo database, which reports an unknown
// or repeated member at the record that holds it ("." at the top), not at the member's key.
const json::RecordSpec& describe(const ConflictGetRequest*) {
  static const auto spec = json::record<ConflictGetRequest>("ConflictGetRequest", json::closed)
                               .api_module(kConflictsModule)
                               .unknown_keys_at_record()
                               .field<&ConflictGetRequest::conflict_id>("conflict_id")
                               .field<&ConflictGetRequest::expected_revision>("expected_revision")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ConflictReadRequest*) {
  static const auto spec = json::record<ConflictReadRequest>("ConflictReadRequest", json::closed)
                               .api_module(kConflictsModule)
                               .unknown_keys_at_record()
                               .field<&ConflictReadRequest::conflict_id>("conflict_id")
                               .field<&ConflictReadRequest::expected_revision>("expected_revision")
                               .field<&ConflictReadRequest::variant_id>("variant_id")
                               .field<&ConflictReadRequest::part>("part")
                               .field<&ConflictReadRequest::offset>("offset")
                               .field<&ConflictReadRequest::length>("length")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ConflictAttachmentListRequest*) {
  using R = ConflictAttachmentListRequest;
  static const auto spec = json::record<R>("ConflictAttachmentListRequest", json::closed)
                               .api_module(kConflictsModule)
                               .unknown_keys_at_record()
                               .field<&R::conflict_id>("conflict_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::variant_id>("variant_id")
                               .field<&R::limit>("limit", json::defaulted)
                               .field<&R::cursor>("cursor", json::defaulted)
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ConflictAssetReadRequest*) {
  using R = ConflictAssetReadRequest;
  static const auto spec = json::record<R>("ConflictAssetReadRequest", json::closed)
                               .api_module(kConflictsModule)
                               .unknown_keys_at_record()
                               .field<&R::conflict_id>("conflict_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::variant_id>("variant_id")
                               .field<&R::attachment_id>("attachment_id")
                               .field<&R::offset>("offset", json::defaulted)
                               .field<&R::length>("length", json::defaulted)
                               .build();
  return spec;
}

const json::UnitEnumSpec& describe(const ConflictSource*) {
  static const auto spec =
      json::unit_enum<ConflictSource>("ConflictSource", {"previous", "sync", "editing"}).api_module(kConflictsModule);
  return spec;
}

const json::UnitEnumSpec& describe(const ConflictOwnerKind*) {
  static const auto spec =
      json::unit_enum<ConflictOwnerKind>("ConflictOwnerKind", {"memo", "folder", "tag", "category", "report"})
          .api_module(kConflictsModule);
  return spec;
}

const json::RecordSpec& describe(const ConflictOwner*) {
  static const auto spec = json::record<ConflictOwner>("ConflictOwner", json::closed)
                               .api_module(kConflictsModule)
                               .field<&ConflictOwner::kind>("kind")
                               .field<&ConflictOwner::resource_id>("resource_id")
                               .build();
  return spec;
}

const json::UnitEnumSpec& describe(const ConflictChoiceKind*) {
  static const auto spec = json::unit_enum<ConflictChoiceKind>(
                               "ConflictChoiceKind", {"local", "remote", "both", "later", "delete", "merge"})
                               .api_module(kConflictsModule);
  return spec;
}

const json::UnitEnumSpec& describe(const ConflictSide*) {
  static const auto spec =
      json::unit_enum<ConflictSide>("ConflictSide", {"local", "remote"}).api_module(kConflictsModule);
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

const json::RecordSpec& describe(const MergeChoice*) {
  static const auto spec = json::record<MergeChoice>("MergeChoice", json::closed)
                               .field<&MergeChoice::variant_id>("variant_id")
                               .field<&MergeChoice::markdown>("markdown")
                               .field<&MergeChoice::metadata_source>("metadata_source")
                               .field<&MergeChoice::related_source>("related_source", json::defaulted)
                               .field<&MergeChoice::automatic>("automatic", json::defaulted)
                               .field<&MergeChoice::expected_base_version>("expected_base_version", json::defaulted)
                               .build();
  return spec;
}

const json::TaggedSpec& describe(const ConflictChoice*) {
  static const auto spec = json::tagged<ConflictChoice>(
                               "ConflictChoice", "kind", json::closed,
                               {json::alternative<KeepLocalChoice>("local"), json::alternative<TakeRemoteChoice>("remote"),
                                json::alternative<KeepBothChoice>("both"), json::alternative<DecideLaterChoice>("later"),
                                json::alternative<AcceptDeleteChoice>("delete"), json::alternative<MergeChoice>("merge")})
                               .api_module(kConflictsModule);
  return spec;
}

const json::RecordSpec& describe(const ConflictDecision*) {
  static const auto spec = json::record<ConflictDecision>("ConflictDecision", json::closed)
                               .api_module(kConflictsModule)
                               .unknown_keys_at_record()
                               .field<&ConflictDecision::reviewed_variant_id>("reviewed_variant_id")
                               .field<&ConflictDecision::conflict_id>("conflict_id")
                               .field<&ConflictDecision::expected_revision>("expected_revision")
                               .field<&ConflictDecision::choice>("choice")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ConflictPreviewRequest*) {
  static const auto spec = json::record<ConflictPreviewRequest>("ConflictPreviewRequest", json::closed)
                               .api_module(kConflictsModule)
                               .unknown_keys_at_record()
                               .field<&ConflictPreviewRequest::decision>("decision")
                               .field<&ConflictPreviewRequest::related>("related", json::defaulted)
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ConflictObservation*) {
  static const auto spec = json::record<ConflictObservation>("ConflictObservation", json::closed)
                               .api_module(kConflictsModule)
                               .field<&ConflictObservation::conflict_id>("conflict_id")
                               .field<&ConflictObservation::revision>("revision")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ConflictImpact*) {
  using I = ConflictImpact;
  static const auto spec = json::record<I>("ConflictImpact", json::closed)
                               .api_module(kConflictsModule)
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
                               .api_module(kConflictsModule)
                               .field<&ConflictPreview::preview_token>("preview_token")
                               .field<&ConflictPreview::impacts>("impacts")
                               .field<&ConflictPreview::observed_conflicts>("observed_conflicts")
                               .build();
  return spec;
}

const json::UnitEnumSpec& describe(const ConflictVariantSource*) {
  static const auto spec = json::unit_enum<ConflictVariantSource>(
                               "ConflictVariantSource", {"local", "previous", "provider", "base", "agent", "saved"})
                               .api_module(kConflictsModule);
  return spec;
}

const json::UnitEnumSpec& describe(const ConflictKind*) {
  static const auto spec =
      json::unit_enum<ConflictKind>("ConflictKind", {"previous", "changed_copies", "missing_local", "missing_remote",
                                                     "provider_copies", "invalid_copy"})
          .api_module(kConflictsModule);
  return spec;
}

const json::RecordSpec& describe(const ConflictVariant*) {
  using V = ConflictVariant;
  static const auto spec = json::record<V>("ConflictVariant", json::open)
                               .api_module(kConflictsModule)
                               .field<&V::missing>("missing", json::defaulted, json::omit_false)
                               .field<&V::variant_id>("variant_id")
                               .field<&V::source>("source", json::defaulted)
                               .field<&V::label>("label")
                               .field<&V::version>("version", json::defaulted)
                               .field<&V::verified>("verified", json::defaulted)
                               .field<&V::truncated>("truncated", json::defaulted)
                               .field<&V::mergeable>("mergeable", json::defaulted)
                               .field<&V::body_bytes>("body_bytes", json::defaulted)
                               .field<&V::body_digest>("body_digest", json::defaulted)
                               .field<&V::metadata_bytes>("metadata_bytes", json::defaulted)
                               .field<&V::metadata_digest>("metadata_digest", json::defaulted)
                               .field<&V::attachment_count>("attachment_count", json::defaulted)
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ConflictDeletionGroup*) {
  static const auto spec = json::record<ConflictDeletionGroup>("ConflictDeletionGroup", json::closed)
                               .api_module(kConflictsModule)
                               .field<&ConflictDeletionGroup::dependency_conflict_id>("dependency_conflict_id")
                               .field<&ConflictDeletionGroup::owner_conflict_ids>("owner_conflict_ids")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ConflictSnapshot*) {
  using S = ConflictSnapshot;
  static const auto spec = json::record<S>("ConflictSnapshot", json::open)
                               .api_module(kConflictsModule)
                               .field<&S::conflict_id>("conflict_id")
                               .field<&S::revision>("revision")
                               .field<&S::source>("source", json::defaulted)
                               .field<&S::kind>("kind", json::defaulted)
                               .field<&S::owner>("owner", json::defaulted)
                               .field<&S::title>("title", json::defaulted)
                               .field<&S::local_available>("local_available", json::defaulted)
                               .field<&S::available_choices>("available_choices", json::defaulted)
                               .field<&S::variants>("variants")
                               .field<&S::base_variant_id>("base_variant_id", json::defaulted)
                               .field<&S::automatic_merge_available>("automatic_merge_available", json::defaulted)
                               .field<&S::related_deletions>("related_deletions", json::defaulted)
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
