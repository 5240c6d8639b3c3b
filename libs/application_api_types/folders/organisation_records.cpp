#include "application_api_types/folders/organisation_records.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kOrganisationModule = "folders";
}

const json::RecordSpec& describe(const FolderPrecondition*) {
  using P = FolderPrecondition;
  static const auto spec = json::record<P>("FolderPrecondition", json::closed)
                               .api_module(kOrganisationModule)
                               .field<&P::folder_id>("folder_id")
                               .field<&P::expected_revision>("expected_revision")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const FolderItemPrecondition*) {
  using P = FolderItemPrecondition;
  static const auto spec = json::record<P>("FolderItemPrecondition", json::closed)
                               .api_module(kOrganisationModule)
                               .field<&P::item>("item")
                               .field<&P::expected_revision>("expected_revision")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const FolderCreationContents*) {
  using C = FolderCreationContents;
  static const auto spec = json::record<C>("FolderCreationContents", json::closed)
                               .api_module(kOrganisationModule)
                               .field<&C::items>("items")
                               .field<&C::sources>("sources")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const FolderReorderRequest*) {
  using R = FolderReorderRequest;
  static const auto spec = json::record<R>("FolderReorderRequest", json::closed)
                               .api_module(kOrganisationModule)
                               .field<&R::folder_id>("folder_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::items>("items")
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const MemoMoveRequest*) {
  using R = MemoMoveRequest;
  static const auto spec =
      json::record<R>("MemoMoveRequest", json::closed)
          .api_module(kOrganisationModule)
          .field<&R::memos>("memos")
          .field<&R::sources>("sources", json::defaulted, json::omit_empty, json::no_schema_default,
                              json::doc("Normally omit: current source parents are determined atomically.\n"
                                        "A nonempty list explicitly guards the exact source parent set/versions."))
          .field<&R::destination>("destination")
          .field<&R::index>("index", json::defaulted, json::omit_none, json::no_schema_default,
                            json::doc("Position in destination contents after removing the selected memos."))
          .field<&R::idempotency_key>("idempotency_key")
          .build();
  return spec;
}

const json::UnitEnumSpec& describe(const FolderDeletePolicy*) {
  static const auto spec =
      json::unit_enum<FolderDeletePolicy>("FolderDeletePolicy",
                                          {"keep_contents", "delete_memos", "delete_subfolders", "delete_all"})
          .api_module(kOrganisationModule)
          .describe_as("The four choices exposed by the native folder deletion dialog.");
  return spec;
}

const json::RecordSpec& describe(const MemoPreservation*) {
  using P = MemoPreservation;
  static const auto spec = json::record<P>("MemoPreservation", json::closed)
                               .api_module(kOrganisationModule)
                               .field<&P::version>("version")
                               .field<&P::memo_id>("memo_id")
                               .field<&P::before_revision>("before_revision")
                               .field<&P::revision>("revision")
                               .field<&P::source_byte_count>("source_byte_count")
                               .field<&P::source_content_digest>("source_content_digest")
                               .field<&P::plan_count>("plan_count")
                               .field<&P::plans_digest>("plans_digest")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const OrganizationPostconditions*) {
  using P = OrganizationPostconditions;
  static const auto spec =
      json::record<P>("OrganizationPostconditions", json::closed)
          .api_module(kOrganisationModule)
          .field<&P::folders>("folders")
          .field<&P::memos>("memos")
          .field<&P::complete>("complete",
                               json::doc("False when either collection exceeded its bounded receipt inventory."))
          .field<&P::preservations>("preservations", json::defaulted, json::omit_empty, json::no_schema_default)
          .build();
  return spec;
}

}  // namespace quillet::application_api_types
