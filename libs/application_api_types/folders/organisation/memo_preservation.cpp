#include "application_api_types/folders/organisation/memo_preservation.h"

#include <algorithm>

#include "core/crypto.h"

namespace quillet::application_api_types {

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
