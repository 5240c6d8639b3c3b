// Requests of the memo, document and draft writes that stand on the shared types alone: exact edits and whole
// replacement of a text layer, the draft's commit and text-layer choice, pinning, duplication and deletion.
// Decoding checks the shape only; the writes check revisions, retry keys and the rules of the edit.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "application_api_types/core_types/document_edit.h"
#include "application_api_types/text_layer.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// `documents.edit`: exact replacements applied together as one edit of one persisted revision.
struct EditRequest {
  std::string memo_id;
  TextLayer text_layer = TextLayer::Source;
  std::string expected_revision;
  std::string idempotency_key;
  std::vector<Replacement> replacements;
  bool operator==(const EditRequest&) const = default;
};
const core::json::RecordSpec& describe(const EditRequest*);

// `documents.replace`: the complete new Markdown of one layer.
struct ReplaceRequest {
  std::string memo_id;
  TextLayer text_layer = TextLayer::Source;
  std::string expected_revision;
  std::string idempotency_key;
  std::string markdown;
  bool operator==(const ReplaceRequest&) const = default;
};
const core::json::RecordSpec& describe(const ReplaceRequest*);

// `drafts.commit`: saves a review draft with the chosen layer.
struct DraftCommitRequest {
  std::string memo_id;
  std::string expected_revision;
  std::string idempotency_key;
  TextLayer text_layer = TextLayer::Source;
  bool operator==(const DraftCommitRequest&) const = default;
};
const core::json::RecordSpec& describe(const DraftCommitRequest*);

// `drafts.select_text_layer`: the layer a live draft shows; unlike the reads, the layer has no default.
struct TextLayerSelectRequest {
  std::string memo_id;
  std::string expected_revision;
  std::string idempotency_key;
  TextLayer text_layer = TextLayer::Source;
  bool operator==(const TextLayerSelectRequest&) const = default;
};
const core::json::RecordSpec& describe(const TextLayerSelectRequest*);

// `memos.set_pinned`.
struct PinRequest {
  std::string memo_id;
  std::string expected_revision;
  std::string idempotency_key;
  bool pinned = false;
  bool operator==(const PinRequest&) const = default;
};
const core::json::RecordSpec& describe(const PinRequest*);

// `memos.duplicate`: copies a saved memo at the revision the caller observed.
struct DuplicateRequest {
  std::string memo_id;
  std::string expected_revision;
  std::optional<std::string> title;
  std::string idempotency_key;
  bool operator==(const DuplicateRequest&) const = default;
};
const core::json::RecordSpec& describe(const DuplicateRequest*);

// `memos.delete` and `drafts.discard`.
struct MutationRequest {
  std::string memo_id;
  std::string expected_revision;
  std::string idempotency_key;
  bool operator==(const MutationRequest&) const = default;
};
const core::json::RecordSpec& describe(const MutationRequest*);

// `memos.get` and `drafts.get`: one memo by id.
struct MemoRequest {
  std::string memo_id;
  bool operator==(const MemoRequest&) const = default;
};
const core::json::RecordSpec& describe(const MemoRequest*);

}  // namespace quillet::application_api_types
