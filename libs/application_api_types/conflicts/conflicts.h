// The records of the conflict review operations: a review (conflict) with its owner, versions (variants),
// deletion groups and attachments; the requests and results of listing and reading reviews; the decisions a
// reviewer sends; and the two-step preview and resolve.
//
// Identities, revisions, versions, cursors, tokens and digests are opaque texts that callers pass back unchanged.
// Every record is closed: reading refuses a member it does not declare, at that member's key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "application_api_types/core_types/body_proofs.h"
#include "application_api_types/core_types/write_results.h"
#include "core/api_error.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// ---- Reviews ---------------------------------------------------------------------------------------------

// The kind of document that owns a review.
enum class ConflictDocumentKind { Memo, Folder, Tag, Category, Report };
const core::json::UnitEnumSpec& describe(const ConflictDocumentKind*);

// The document that owns a review; for a memo, `resource_id` is the memo id (never a review id).
struct ConflictOwner {
  ConflictDocumentKind kind = ConflictDocumentKind::Memo;
  std::string resource_id;
  bool operator==(const ConflictOwner&) const = default;
};
const core::json::RecordSpec& describe(const ConflictOwner*);

// Where a review comes from: a retained previous version, folder sync or an editing session.
enum class ConflictSource { Previous, Sync, Editing };
const core::json::UnitEnumSpec& describe(const ConflictSource*);

// What kind of disagreement a review holds.
enum class ConflictKind { Previous, ChangedCopies, MissingLocal, MissingRemote, ProviderCopies, InvalidCopy };
const core::json::UnitEnumSpec& describe(const ConflictKind*);

// The kind of a decision alone, in this order (the tags of ConflictChoice).
enum class ConflictChoiceKind { Local, Remote, Both, Later, Delete, Merge };
const core::json::UnitEnumSpec& describe(const ConflictChoiceKind*);

// Where a version under review comes from.
enum class ConflictVariantSource { Local, Previous, Provider, Base, Agent, Saved };
const core::json::UnitEnumSpec& describe(const ConflictVariantSource*);

// The part of a variant that `conflicts.read` returns: the Markdown body or the curated metadata.
enum class ConflictContentPart { Markdown, Metadata };
const core::json::UnitEnumSpec& describe(const ConflictContentPart*);

// One version of the reviewed document. `missing` (an observed absent provider copy, without text, metadata or
// attachments) is written only when true and reads as false when absent.
struct ConflictVariant {
  bool missing = false;
  std::string variant_id;
  ConflictVariantSource source = ConflictVariantSource::Local;
  std::string label;
  std::string version;  // the variant's own version, not the review's revision
  bool verified = false;
  bool truncated = false;
  bool mergeable = false;
  core::json::Size body_bytes;
  std::string body_digest;
  std::optional<core::json::Size> metadata_bytes;  // none: no verified metadata
  std::optional<std::string> metadata_digest;
  core::json::Size attachment_count;
  bool operator==(const ConflictVariant&) const = default;
};
const core::json::RecordSpec& describe(const ConflictVariant*);

// Reviews whose deletion decisions belong together: the review of a required document and those of the
// documents that require it.
struct ConflictDeletionGroup {
  std::string dependency_conflict_id;
  std::vector<std::string> owner_conflict_ids;
  bool operator==(const ConflictDeletionGroup&) const = default;
};
const core::json::RecordSpec& describe(const ConflictDeletionGroup*);

// One review: its identity, the revision a decision or a read must name, and the versions under review.
struct ConflictSnapshot {
  std::string conflict_id;
  std::string revision;
  ConflictSource source = ConflictSource::Previous;
  ConflictKind kind = ConflictKind::Previous;
  ConflictOwner owner;
  std::string title;
  bool local_available = false;
  std::vector<ConflictChoiceKind> available_choices;
  std::vector<ConflictVariant> variants;
  std::optional<std::string> base_variant_id;
  bool automatic_merge_available = false;
  std::vector<ConflictDeletionGroup> related_deletions;
  bool operator==(const ConflictSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const ConflictSnapshot*);

// One attachment owned by one reviewed variant; size and digest are none when not known.
struct ConflictAttachment {
  std::string attachment_id;
  std::string name;
  std::string mime_type;
  bool available = false;  // the bytes are present and intact
  std::optional<std::uint64_t> byte_count;
  std::optional<std::string> sha256;
  bool operator==(const ConflictAttachment&) const = default;
};
const core::json::RecordSpec& describe(const ConflictAttachment*);

// ---- Listing and reading ---------------------------------------------------------------------------------

// The arguments of conflicts.list; null filters count as absent.
struct ConflictListRequest {
  std::optional<ConflictSource> source;
  std::optional<ConflictOwner> owner;
  core::json::Size limit = 50;
  std::optional<std::string> cursor;  // the `next_cursor` of the previous page
  bool operator==(const ConflictListRequest&) const = default;
};
const core::json::RecordSpec& describe(const ConflictListRequest*);

// The answer of conflicts.list; `next_cursor` is null on the last page.
struct ConflictPage {
  std::vector<ConflictSnapshot> items;
  std::optional<std::string> next_cursor;
  bool operator==(const ConflictPage&) const = default;
};
const core::json::RecordSpec& describe(const ConflictPage*);

// The arguments of conflicts.get.
struct ConflictGetRequest {
  std::string conflict_id;
  std::optional<std::string> expected_revision;
  bool operator==(const ConflictGetRequest&) const = default;
};
const core::json::RecordSpec& describe(const ConflictGetRequest*);

// The arguments of conflicts.read: a UTF-8 byte range of one variant's part.
struct ConflictReadRequest {
  std::string conflict_id;
  std::string expected_revision;
  std::string variant_id;
  ConflictContentPart part = ConflictContentPart::Markdown;
  core::json::Size offset = 0;
  std::optional<core::json::Size> length;  // none: the operation's chunk size
  bool operator==(const ConflictReadRequest&) const = default;
};
const core::json::RecordSpec& describe(const ConflictReadRequest*);

// The answer of conflicts.read; `next_offset` is null when the range reaches the end of the part.
struct ConflictText {
  std::string conflict_id;
  std::string revision;
  std::string variant_id;
  std::string version;
  ConflictContentPart part = ConflictContentPart::Markdown;
  std::string text;
  std::string content_digest;  // of the whole part, not of the range
  core::json::Size offset;
  core::json::Size total_bytes;
  std::optional<core::json::Size> next_offset;
  bool operator==(const ConflictText&) const = default;
};
const core::json::RecordSpec& describe(const ConflictText*);

// The arguments of conflicts.attachments.
struct ConflictAttachmentListRequest {
  std::string conflict_id;
  std::string expected_revision;
  std::string variant_id;
  core::json::Size limit = 50;
  std::optional<std::string> cursor;  // absent or null: the first page
  bool operator==(const ConflictAttachmentListRequest&) const = default;
};
const core::json::RecordSpec& describe(const ConflictAttachmentListRequest*);

// The answer of conflicts.attachments.
struct ConflictAttachmentPage {
  std::string conflict_id;
  std::string revision;
  std::string variant_id;
  std::vector<ConflictAttachment> items;
  std::optional<std::string> next_cursor;
  bool operator==(const ConflictAttachmentPage&) const = default;
};
const core::json::RecordSpec& describe(const ConflictAttachmentPage*);

// The arguments of conflicts.read_attachment.
struct ConflictAssetReadRequest {
  std::string conflict_id;
  std::string expected_revision;
  std::string variant_id;
  std::string attachment_id;
  core::json::Size offset = 0;
  std::optional<core::json::Size> length;  // absent or null: the operation's chunk size
  bool operator==(const ConflictAssetReadRequest&) const = default;
};
const core::json::RecordSpec& describe(const ConflictAssetReadRequest*);

// The answer of conflicts.read_attachment: one chunk of the attachment's bytes.
struct ConflictAssetReadResult {
  std::string conflict_id;
  std::string revision;
  std::string variant_id;
  ConflictAttachment attachment;
  core::json::Size offset;
  core::json::Size byte_count;
  std::string data_base64;  // standard alphabet, padded
  std::string chunk_sha256;
  bool eof = false;
  bool operator==(const ConflictAssetReadResult&) const = default;
};
const core::json::RecordSpec& describe(const ConflictAssetReadResult*);

// ---- Decisions -------------------------------------------------------------------------------------------

enum class ConflictSide { Local, Remote };
const core::json::UnitEnumSpec& describe(const ConflictSide*);

// The choices without fields take no members of their own (further members beside "kind" are ignored).
struct KeepLocalChoice {
  bool operator==(const KeepLocalChoice&) const = default;
};
const core::json::RecordSpec& describe(const KeepLocalChoice*);
struct TakeRemoteChoice {
  std::string variant_id;
  bool operator==(const TakeRemoteChoice&) const = default;
};
const core::json::RecordSpec& describe(const TakeRemoteChoice*);
struct KeepBothChoice {
  std::string variant_id;
  bool operator==(const KeepBothChoice&) const = default;
};
const core::json::RecordSpec& describe(const KeepBothChoice*);
struct DecideLaterChoice {
  bool operator==(const DecideLaterChoice&) const = default;
};
const core::json::RecordSpec& describe(const DecideLaterChoice*);
struct AcceptDeleteChoice {
  bool operator==(const AcceptDeleteChoice&) const = default;
};
const core::json::RecordSpec& describe(const AcceptDeleteChoice*);
// Combine: `markdown` becomes the body, the settings come from `metadata_source`, the related data (selections,
// selection links, selection-bound plans) from `related_source` (the metadata source when absent).
struct MergeChoice {
  std::string variant_id;
  std::string markdown;
  ConflictSide metadata_source = ConflictSide::Local;
  std::optional<ConflictSide> related_source;
  bool automatic = false;
  std::optional<std::string> expected_base_version;
  bool operator==(const MergeChoice&) const = default;
};
const core::json::RecordSpec& describe(const MergeChoice*);

// Tagged by "kind"; the alternatives in ConflictChoiceKind order.
using ConflictChoice =
    std::variant<KeepLocalChoice, TakeRemoteChoice, KeepBothChoice, DecideLaterChoice, AcceptDeleteChoice, MergeChoice>;
const core::json::TaggedSpec& describe(const ConflictChoice*);

inline ConflictChoiceKind choice_kind(const ConflictChoice& choice) {
  return static_cast<ConflictChoiceKind>(choice.index());
}

// One decision on one review. `reviewed_variant_id` is left out of the written form when none.
struct ConflictDecision {
  std::optional<std::string> reviewed_variant_id;
  std::string conflict_id;
  std::string expected_revision;
  ConflictChoice choice;
  bool operator==(const ConflictDecision&) const = default;
};
const core::json::RecordSpec& describe(const ConflictDecision*);

// ---- Preview and resolve ---------------------------------------------------------------------------------

// The arguments of conflicts.preview_resolution; an absent `related` is the empty list.
struct ConflictPreviewRequest {
  ConflictDecision decision;
  std::vector<ConflictDecision> related;
  bool operator==(const ConflictPreviewRequest&) const = default;
};
const core::json::RecordSpec& describe(const ConflictPreviewRequest*);

// The review revision a preview was computed against.
struct ConflictObservation {
  std::string conflict_id;
  std::string revision;
  bool operator==(const ConflictObservation&) const = default;
};
const core::json::RecordSpec& describe(const ConflictObservation*);

// What one decision changes; the sizes and digests are null when unknown, and always written.
struct ConflictImpact {
  std::string conflict_id;
  ConflictOwner owner;
  ConflictChoiceKind choice = ConflictChoiceKind::Local;
  bool body_changes = false;
  bool settings_changes = false;
  bool related_data_changes = false;
  bool creates_copy = false;
  bool deletes_local = false;
  bool writes_provider = false;
  std::optional<core::json::Size> before_body_bytes;
  std::optional<core::json::Size> after_body_bytes;
  std::optional<std::string> before_body_digest;
  std::optional<std::string> after_body_digest;
  bool operator==(const ConflictImpact&) const = default;
};
const core::json::RecordSpec& describe(const ConflictImpact*);

// The answer of conflicts.preview_resolution.
struct ConflictPreview {
  std::string preview_token;
  std::vector<ConflictImpact> impacts;
  std::vector<ConflictObservation> observed_conflicts;
  bool operator==(const ConflictPreview&) const = default;
};
const core::json::RecordSpec& describe(const ConflictPreview*);

// The arguments of conflicts.resolve: the previewed decisions again, with the preview's token.
struct ConflictResolveRequest {
  ConflictDecision decision;
  std::vector<ConflictDecision> related;
  std::string preview_token;
  std::string idempotency_key;
  bool operator==(const ConflictResolveRequest&) const = default;
};
const core::json::RecordSpec& describe(const ConflictResolveRequest*);

// How far a resolve got.
enum class ConflictResolutionState { Unresolved, Committed, PartiallyApplied, Interrupted };
const core::json::UnitEnumSpec& describe(const ConflictResolutionState*);

// The state of the write to the sync provider's folder.
enum class ConflictProviderWriteState { NotRequired, Verified, Pending, Unknown };
const core::json::UnitEnumSpec& describe(const ConflictProviderWriteState*);

// One memo body a resolution saved, with the proof of the committed bytes.
struct ConflictSavedMemoBody {
  std::string memo_id;
  BodyCommitProof body_commit_proof;
  bool operator==(const ConflictSavedMemoBody&) const = default;
};
const core::json::RecordSpec& describe(const ConflictSavedMemoBody*);

// The answer of conflicts.resolve. `saved_memo_bodies` is left out when empty; `error` is null when none.
struct ConflictResolveResult {
  std::string operation_id;
  ConflictResolutionState status = ConflictResolutionState::Unresolved;
  std::vector<std::string> resolved_conflict_ids;
  std::vector<std::string> deferred_conflict_ids;
  std::vector<std::string> unresolved_conflict_ids;
  std::vector<ResourceVersion> resources;
  std::vector<ConflictSavedMemoBody> saved_memo_bodies;
  std::vector<std::string> affected_ids;
  ConflictProviderWriteState provider_write_state = ConflictProviderWriteState::NotRequired;
  std::optional<core::ApiError> error;
  bool operator==(const ConflictResolveResult&) const = default;
};
const core::json::RecordSpec& describe(const ConflictResolveResult*);

}  // namespace quillet::application_api_types
