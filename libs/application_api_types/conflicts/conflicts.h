// Requests and results of the conflict review operations.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/json/codec.h"

namespace quillet::application_api_types {

// The part of a variant that `conflicts.read` returns: the document body or its metadata.
enum class ConflictContentPart { Markdown, Metadata };
const core::json::UnitEnumSpec& describe(const ConflictContentPart*);

struct ConflictGetRequest {
  std::string conflict_id;
  std::optional<std::string> expected_revision;
  bool operator==(const ConflictGetRequest&) const = default;
};
const core::json::RecordSpec& describe(const ConflictGetRequest*);

struct ConflictReadRequest {
  std::string conflict_id;
  std::string expected_revision;
  std::string variant_id;
  ConflictContentPart part = ConflictContentPart::Markdown;
  std::optional<core::json::Size> offset;
  std::optional<core::json::Size> length;
  bool operator==(const ConflictReadRequest&) const = default;
};
const core::json::RecordSpec& describe(const ConflictReadRequest*);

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

// The arguments of conflicts.read_attachment.
struct ConflictAssetReadRequest {
  std::string conflict_id;
  std::string expected_revision;
  std::string variant_id;
  std::string attachment_id;
  core::json::Size offset = 0;
  std::optional<core::json::Size> length;  // absent or null: the largest chunk
  bool operator==(const ConflictAssetReadRequest&) const = default;
};
const core::json::RecordSpec& describe(const ConflictAssetReadRequest*);

// Where a review comes from: a previous version, folder sync or an editing session.
enum class ConflictSource { Previous, Sync, Editing };
const core::json::UnitEnumSpec& describe(const ConflictSource*);

enum class ConflictOwnerKind { Memo, Folder, Tag, Category, Report };
const core::json::UnitEnumSpec& describe(const ConflictOwnerKind*);

// The item under review.
struct ConflictOwner {
  ConflictOwnerKind kind = ConflictOwnerKind::Memo;
  std::string resource_id;
  bool operator==(const ConflictOwner&) const = default;
};
const core::json::RecordSpec& describe(const ConflictOwner*);

// The kind of a decision alone, in this order.
enum class ConflictChoiceKind { Local, Remote, Both, Later, Delete, Merge };
const core::json::UnitEnumSpec& describe(const ConflictChoiceKind*);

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

// One decision on one review.
struct ConflictDecision {
  std::optional<std::string> reviewed_variant_id;
  std::string conflict_id;
  std::string expected_revision;
  ConflictChoice choice;
  bool operator==(const ConflictDecision&) const = default;
};
const core::json::RecordSpec& describe(const ConflictDecision*);

// The arguments of conflicts.preview_resolution.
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

// What one decision changes.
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
  std::optional<std::uint64_t> before_body_bytes;
  std::optional<std::uint64_t> after_body_bytes;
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

// Where a version under review comes from.
enum class ConflictVariantSource { Local, Previous, Provider, Base, Agent, Saved };
const core::json::UnitEnumSpec& describe(const ConflictVariantSource*);

// What kind of disagreement a review holds.
enum class ConflictKind { Previous, ChangedCopies, MissingLocal, MissingRemote, ProviderCopies, InvalidCopy };
const core::json::UnitEnumSpec& describe(const ConflictKind*);

// One version of the reviewed document. "missing" is written only when true.
struct ConflictVariant {
  std::string variant_id;
  std::string label;
  bool missing = false;
  ConflictVariantSource source = ConflictVariantSource::Local;
  std::string version;
  bool verified = false;
  bool truncated = false;
  bool mergeable = false;
  std::uint64_t body_bytes = 0;
  std::string body_digest;
  std::optional<std::uint64_t> metadata_bytes;
  std::optional<std::string> metadata_digest;
  std::uint64_t attachment_count = 0;
  bool operator==(const ConflictVariant&) const = default;
};
const core::json::RecordSpec& describe(const ConflictVariant*);

// Reviews that depend on the deletion of another one.
struct ConflictDeletionGroup {
  std::string dependency_conflict_id;
  std::vector<std::string> owner_conflict_ids;
  bool operator==(const ConflictDeletionGroup&) const = default;
};
const core::json::RecordSpec& describe(const ConflictDeletionGroup*);

// The review of one conflict: its identity, the revision a decision must name, and the versions in order.
struct ConflictSnapshot {
  std::string conflict_id;
  std::string revision;
  std::vector<ConflictVariant> variants;
  ConflictSource source = ConflictSource::Previous;
  ConflictKind kind = ConflictKind::Previous;
  ConflictOwner owner;
  std::string title;
  bool local_available = false;
  std::vector<ConflictChoiceKind> available_choices;
  std::optional<std::string> base_variant_id;
  bool automatic_merge_available = false;
  std::vector<ConflictDeletionGroup> related_deletions;
  bool operator==(const ConflictSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const ConflictSnapshot*);

}  // namespace quillet::application_api_types
