#include "application_api_types/conflicts/conflicts.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kConflictsModule = "conflicts";
}

const json::UnitEnumSpec& describe(const ConflictDocumentKind*) {
  static const auto spec =
      json::unit_enum<ConflictDocumentKind>("ConflictDocumentKind", {"memo", "folder", "tag", "category", "report"})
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

const json::UnitEnumSpec& describe(const ConflictSource*) {
  static const auto spec =
      json::unit_enum<ConflictSource>("ConflictSource", {"previous", "sync", "editing"}).api_module(kConflictsModule);
  return spec;
}

const json::UnitEnumSpec& describe(const ConflictKind*) {
  static const auto spec =
      json::unit_enum<ConflictKind>("ConflictKind", {"previous", "changed_copies", "missing_local", "missing_remote",
                                                     "provider_copies", "invalid_copy"})
          .api_module(kConflictsModule);
  return spec;
}

const json::UnitEnumSpec& describe(const ConflictChoiceKind*) {
  static const auto spec =
      json::unit_enum<ConflictChoiceKind>("ConflictChoiceKind", {"local", "remote", "both", "later", "delete", "merge"})
          .api_module(kConflictsModule);
  return spec;
}

const json::UnitEnumSpec& describe(const ConflictVariantSource*) {
  static const auto spec = json::unit_enum<ConflictVariantSource>(
                               "ConflictVariantSource", {"local", "previous", "provider", "base", "agent", "saved"})
                               .api_module(kConflictsModule);
  return spec;
}

const json::UnitEnumSpec& describe(const ConflictContentPart*) {
  static const auto spec = json::unit_enum<ConflictContentPart>("ConflictContentPart", {"markdown", "metadata"})
                               .api_module(kConflictsModule);
  return spec;
}

const json::RecordSpec& describe(const ConflictVariant*) {
  using V = ConflictVariant;
  static const auto spec =
      json::record<V>("ConflictVariant", json::closed)
          .api_module(kConflictsModule)
          .field<&V::missing>("missing", json::defaulted, json::omit_false,
                              json::doc("An observed absent provider copy; it has no text, metadata or attachments."))
          .field<&V::variant_id>("variant_id")
          .field<&V::source>("source")
          .field<&V::label>("label")
          .field<&V::version>("version")
          .field<&V::verified>("verified")
          .field<&V::truncated>("truncated")
          .field<&V::mergeable>("mergeable")
          .field<&V::body_bytes>("body_bytes")
          .field<&V::body_digest>("body_digest")
          .field<&V::metadata_bytes>("metadata_bytes")
          .field<&V::metadata_digest>("metadata_digest")
          .field<&V::attachment_count>("attachment_count")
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
  static const auto spec = json::record<S>("ConflictSnapshot", json::closed)
                               .api_module(kConflictsModule)
                               .field<&S::conflict_id>("conflict_id")
                               .field<&S::revision>("revision")
                               .field<&S::source>("source")
                               .field<&S::kind>("kind")
                               .field<&S::owner>("owner")
                               .field<&S::title>("title")
                               .field<&S::local_available>("local_available")
                               .field<&S::available_choices>("available_choices")
                               .field<&S::variants>("variants")
                               .field<&S::base_variant_id>("base_variant_id")
                               .field<&S::automatic_merge_available>("automatic_merge_available")
                               .field<&S::related_deletions>("related_deletions")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ConflictAttachment*) {
  using A = ConflictAttachment;
  static const auto spec = json::record<A>("ConflictAttachment", json::closed)
                               .api_module(kConflictsModule)
                               .field<&A::attachment_id>("attachment_id")
                               .field<&A::name>("name")
                               .field<&A::mime_type>("mime_type")
                               .field<&A::available>("available")
                               .field<&A::byte_count>("byte_count")
                               .field<&A::sha256>("sha256")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ConflictListRequest*) {
  using R = ConflictListRequest;
  static const auto spec = json::record<R>("ConflictListRequest", json::closed)
                               .api_module(kConflictsModule)
                               .field<&R::source>("source")
                               .field<&R::owner>("owner")
                               .field<&R::limit>("limit", json::defaulted)
                               .field<&R::cursor>("cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ConflictPage*) {
  static const auto spec = json::record<ConflictPage>("ConflictPage", json::closed)
                               .api_module(kConflictsModule)
                               .field<&ConflictPage::items>("items")
                               .field<&ConflictPage::next_cursor>("next_cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ConflictGetRequest*) {
  static const auto spec = json::record<ConflictGetRequest>("ConflictGetRequest", json::closed)
                               .api_module(kConflictsModule)
                               .field<&ConflictGetRequest::conflict_id>("conflict_id")
                               .field<&ConflictGetRequest::expected_revision>("expected_revision")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ConflictReadRequest*) {
  using R = ConflictReadRequest;
  static const auto spec = json::record<R>("ConflictReadRequest", json::closed)
                               .api_module(kConflictsModule)
                               .field<&R::conflict_id>("conflict_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::variant_id>("variant_id")
                               .field<&R::part>("part")
                               .field<&R::offset>("offset", json::defaulted)
                               .field<&R::length>("length")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ConflictText*) {
  using T = ConflictText;
  static const auto spec = json::record<T>("ConflictText", json::closed)
                               .api_module(kConflictsModule)
                               .field<&T::conflict_id>("conflict_id")
                               .field<&T::revision>("revision")
                               .field<&T::variant_id>("variant_id")
                               .field<&T::version>("version")
                               .field<&T::part>("part")
                               .field<&T::text>("text")
                               .field<&T::content_digest>("content_digest")
                               .field<&T::offset>("offset")
                               .field<&T::total_bytes>("total_bytes")
                               .field<&T::next_offset>("next_offset")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ConflictAttachmentListRequest*) {
  using R = ConflictAttachmentListRequest;
  static const auto spec = json::record<R>("ConflictAttachmentListRequest", json::closed)
                               .api_module(kConflictsModule)
                               .field<&R::conflict_id>("conflict_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::variant_id>("variant_id")
                               .field<&R::limit>("limit", json::defaulted)
                               .field<&R::cursor>("cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ConflictAttachmentPage*) {
  using P = ConflictAttachmentPage;
  static const auto spec = json::record<P>("ConflictAttachmentPage", json::closed)
                               .api_module(kConflictsModule)
                               .field<&P::conflict_id>("conflict_id")
                               .field<&P::revision>("revision")
                               .field<&P::variant_id>("variant_id")
                               .field<&P::items>("items")
                               .field<&P::next_cursor>("next_cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ConflictAssetReadRequest*) {
  using R = ConflictAssetReadRequest;
  static const auto spec = json::record<R>("ConflictAssetReadRequest", json::closed)
                               .api_module(kConflictsModule)
                               .field<&R::conflict_id>("conflict_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::variant_id>("variant_id")
                               .field<&R::attachment_id>("attachment_id")
                               .field<&R::offset>("offset", json::defaulted)
                               .field<&R::length>("length")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ConflictAssetReadResult*) {
  using R = ConflictAssetReadResult;
  static const auto spec = json::record<R>("ConflictAssetReadResult", json::closed)
                               .api_module(kConflictsModule)
                               .field<&R::conflict_id>("conflict_id")
                               .field<&R::revision>("revision")
                               .field<&R::variant_id>("variant_id")
                               .field<&R::attachment>("attachment")
                               .field<&R::offset>("offset")
                               .field<&R::byte_count>("byte_count")
                               .field<&R::data_base64>("data_base64")
                               .field<&R::chunk_sha256>("chunk_sha256")
                               .field<&R::eof>("eof")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
