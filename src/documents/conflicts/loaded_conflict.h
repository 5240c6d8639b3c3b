// A local conflict loaded for review: its snapshot and one readable document per variant, and the errors the
// conflict operations share.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "application_api_types/conflicts/conflicts.h"
#include "core/api_error.h"
#include "documents/codec/document.h"

namespace quillet::documents {

// The content of variant 0 is `first_content`; variant i (i >= 1) has `other_contents[i - 1]`, so there is
// always one entry fewer in the list than there are variants. The builders below keep that count.
struct LoadedConflict {
  application_api_types::ConflictSnapshot snapshot;
  Document first_content;
  std::vector<Document> other_contents;
};

// One variant as the builders assemble it.
struct ConflictVersion {
  std::string variant_id;
  std::string label;
  Document content;
};

// Builds the loaded conflict of `versions` (at least one). The revision is sha256_hex of the compact JSON
// array [conflict_id, [[variant_id, label, sha256_hex(body), sha256_hex(compact metadata)], ...], observed],
// where `observed` is the given text or null: it changes whenever a version's text, metadata or set changes.
LoadedConflict make_loaded_conflict(std::string conflict_id, std::vector<ConflictVersion> versions,
                                    const std::optional<std::string>& observed);

// The snapshot as the JSON object that `conflicts.get` answers (keys in ascending byte order; a variant's
// "missing" only when true, every other key always, with null where a value is absent).
nlohmann::json write_conflict_snapshot(const application_api_types::ConflictSnapshot& snapshot);
nlohmann::json serialize_conflict_variants(const std::vector<application_api_types::ConflictVariant>& variants);
nlohmann::json serialize_conflict_deletion_groups(
    const std::vector<application_api_types::ConflictDeletionGroup>& groups);
// The names as JSON strings: "local", "previous", "provider", "base", "agent", "saved"; "previous", "sync",
// "editing"; and the owner as {"kind", "resource_id"}.
nlohmann::json conflict_variant_source_name(application_api_types::ConflictVariantSource source);
nlohmann::json conflict_source_name(application_api_types::ConflictSource source);
nlohmann::json serialize_conflict_owner(const application_api_types::ConflictOwner& owner);

// STALE_CONFLICT "The reviewed versions changed; reread and preview the decision again", not retryable, with
// repair details pointing at conflicts.get for the same conflict_id.
core::ApiError stale_conflict_review_error();
// STALE_CONFLICT "The selected variant_id is not present in this conflict snapshot": the stale details with
// their own guidance and the reason "unknown_variant".
core::ApiError unknown_conflict_variant_error();

}  // namespace quillet::documents
