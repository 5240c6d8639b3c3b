#include "application_api_types/folders/organisation/organisation_records.h"

#include <algorithm>

#include "core/crypto.h"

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

MemoPreservedState memo_preserved_state(std::string_view source_text,
                                        std::vector<std::pair<std::string, std::string>> plan_records) {
  std::sort(plan_records.begin(), plan_records.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string inventory(1, '[');
  for (std::size_t k = 0; k < plan_records.size(); ++k) {
    if (k > 0) inventory.push_back(',');
    inventory.append(plan_records[k].second);
  }
  inventory.push_back(']');
  return MemoPreservedState{source_text.size(), core::sha256_hex(source_text), plan_records.size(),
                            core::sha256_hex(inventory)};
}

std::expected<OrganizationPostconditions, core::ApiError> organization_postconditions(
    const std::vector<ResourceVersion>& reported, const std::vector<CapturedMemoState>& captured,
    const PostconditionReads& reads) {
  for (const CapturedMemoState& before : captured) {
    if (reads.preserved_state(before.memo_id) != before.state)
      return std::unexpected(core::ApiError::make(core::ErrorCode::ValidationFailed,
                                                  "Structural changes must preserve memo text and schedules", false));
  }
  OrganizationPostconditions out;
  for (const ResourceVersion& version : reported) {
    const bool is_folder = version.kind == "folder";
    if (!is_folder && version.kind != "memo") continue;
    const std::size_t held = is_folder ? out.folders.size() : out.memos.size();
    if (held >= kPostconditionEntries) {
      out.complete = false;
      continue;
    }
    if (is_folder) out.folders.push_back(reads.folder(version.resource_id));
    else out.memos.push_back(reads.memo(version.resource_id));
  }
  for (const MemoSnapshot& memo : out.memos) {
    auto before = std::find_if(captured.begin(), captured.end(),
                               [&](const CapturedMemoState& c) { return c.memo_id == memo.memo_id; });
    if (before == captured.end()) continue;
    out.preservations.push_back(MemoPreservation{1, memo.memo_id, before->revision, memo.revision,
                                                 before->state.source_byte_count, before->state.source_content_digest,
                                                 before->state.plan_count, before->state.plans_digest});
  }
  return out;
}

}  // namespace quillet::application_api_types
