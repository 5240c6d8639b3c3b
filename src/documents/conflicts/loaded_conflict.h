// A local conflict loaded for review: its snapshot and one readable document per variant, and the errors the
// conflict operations share.
#pragma once

#include <expected>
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
  // The owner's document as the store's library holds it: in a previous-version review the document of variant
  // 0, in an editor-draft review the memo's current saved note (none when the library has none).
  std::optional<Document> live_document;
  // In an editor-draft review, the memo text layer the draft edits ("source" or "processed"), and the draft's
  // revision (the checksum of its document, as the recovery store names its versions).
  std::optional<std::string> draft_text_layer;
  std::optional<std::string> draft_revision;
};

// One variant as the builders assemble it.
struct ConflictVersion {
  std::string variant_id;
  std::string label;
  Document content;
  application_api_types::ConflictVariantSource source = application_api_types::ConflictVariantSource::Local;
};

// Builds the loaded conflict of `versions` (at least one). The revision is sha256_hex of the compact JSON
// array [conflict_id, [[variant_id, label, sha256_hex(body), sha256_hex(compact metadata)], ...], observed],
// where `observed` is the given text or null: it changes whenever a version's text, metadata or set changes.
// Each variant carries its source, its version (review_fingerprint of the document's file text, checksum
// included, so that it names the same version as the fingerprint of the file it was read from), whether its
// stored checksum verifies, whether it is a note (mergeable), and the sizes and digests of its body and
// metadata. The snapshot's other members stay at their defaults for the builder to set. Fails with the
// encoder's error for a document that cannot be written.
core::Result<LoadedConflict> make_loaded_conflict(std::string conflict_id, std::vector<ConflictVersion> versions,
                                                  const std::optional<std::string>& observed);

// The owner a review names for a document: a note's is a memo, a folder's a folder, a run's a report, a label's a
// tag or a category by its metadata "kind". Refusals (INVALID_ARGUMENT, not retryable): "Invalid reviewed label
// kind" for a label of another kind, "Invalid reviewed owner kind" for any other document kind.
std::expected<application_api_types::ConflictOwner, core::ApiError> owner_of_reviewed_document(
    const Document& document);

// The title a review shows for a document: the memo's title when it is a nonempty text, else the metadata's
// "name", else its "user_request" (when texts), else the body's first line (a carriage return before the line
// feed dropped), or the id when the body is empty.
std::string conflict_title(const Document& document);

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
