// Records of the retained-draft operations: list, read, discard and continue the retained editor copies of a
// memo. Every record is closed and written with every field (a none optional as null).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "application_api_types/editor/editor_target.h"
#include "application_api_types/text_layer.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// The complete metadata of one retained copy of a memo's editor draft.
struct RetainedDraftSnapshot {
  std::string memo_id;
  std::string recovery_id;
  std::string conflict_id;        // the editing conflict the copy belongs to
  std::string revision;           // the copy revision, which later calls pass back
  std::string baseline_revision;  // the memo revision the draft was based on: provenance, not write authority
  TextLayer text_layer = TextLayer::Source;
  std::string title;
  std::string updated_at;
  core::json::Size body_bytes;
  std::string content_digest;
  bool operator==(const RetainedDraftSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const RetainedDraftSnapshot*);

// The arguments of recovery.list.
struct RecoveryListRequest {
  std::string memo_id;
  core::json::Size limit = 50;
  std::optional<std::string> cursor;  // absent or null: the first page
  bool operator==(const RecoveryListRequest&) const = default;
};
const core::json::RecordSpec& describe(const RecoveryListRequest*);

// One page of a listing; `next_cursor` is null on the last page.
struct RecoveryPage {
  std::vector<RetainedDraftSnapshot> items;
  std::optional<std::string> next_cursor;
  bool operator==(const RecoveryPage&) const = default;
};
const core::json::RecordSpec& describe(const RecoveryPage*);

// The arguments of recovery.get; the copy revision is optional here.
struct RecoveryGetRequest {
  std::string memo_id;
  std::string recovery_id;
  std::optional<std::string> expected_revision;
  bool operator==(const RecoveryGetRequest&) const = default;
};
const core::json::RecordSpec& describe(const RecoveryGetRequest*);

// The arguments of recovery.read: one UTF-8 byte page of the retained Markdown.
struct RecoveryReadRequest {
  std::string memo_id;
  std::string recovery_id;
  std::string expected_revision;
  core::json::Size offset = 0;
  std::optional<core::json::Size> length;  // none: the operation's page length
  bool operator==(const RecoveryReadRequest&) const = default;
};
const core::json::RecordSpec& describe(const RecoveryReadRequest*);

// One page of a copy's Markdown; `next_offset` is null after the last page.
struct RecoveryText {
  RetainedDraftSnapshot recovery;
  std::string markdown;
  core::json::Size offset;
  std::optional<core::json::Size> next_offset;
  bool operator==(const RecoveryText&) const = default;
};
const core::json::RecordSpec& describe(const RecoveryText*);

// The arguments of recovery.discard.
struct RecoveryDiscardRequest {
  std::string memo_id;
  std::string recovery_id;
  std::string expected_revision;
  std::string idempotency_key;
  bool operator==(const RecoveryDiscardRequest&) const = default;
};
const core::json::RecordSpec& describe(const RecoveryDiscardRequest*);

// The answer of recovery.discard (note the order, which differs from the request's).
struct RecoveryDiscardResult {
  std::string operation_id;
  std::string status;
  std::string memo_id;
  std::string recovery_id;
  bool operator==(const RecoveryDiscardResult&) const = default;
};
const core::json::RecordSpec& describe(const RecoveryDiscardResult*);

// The arguments of recovery.continue; the owner memo is the one `target` names.
struct RecoveryContinueRequest {
  EditorMutationTarget target;
  std::string recovery_id;
  std::string expected_recovery_revision;
  std::string idempotency_key;
  bool operator==(const RecoveryContinueRequest&) const = default;
};
const core::json::RecordSpec& describe(const RecoveryContinueRequest*);

}  // namespace quillet::application_api_types
