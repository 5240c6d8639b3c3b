// Contracts of the operations that read and change a memo through its live editor: the editor's working
// copies and current selection, read in UTF-8 byte ranges without saving, and the edits and saves bound to one
// editor session and the draft and saved revisions the caller observed. The session tokens end when the editor
// detaches, changes layer or the application restarts; the handlers check them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "application_api_types/core_types/document_edit.h"
#include "application_api_types/editor/editor_target.h"
#include "application_api_types/text_layer.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

struct EditorApplyRequest {
  EditorMutationTarget target;
  Candidate candidate;
  std::string idempotency_key;
  bool operator==(const EditorApplyRequest&) const = default;
};
const core::json::RecordSpec& describe(const EditorApplyRequest*);

struct EditorSaveRequest {
  EditorMutationTarget target;
  std::string idempotency_key;
  bool operator==(const EditorSaveRequest&) const = default;
};
const core::json::RecordSpec& describe(const EditorSaveRequest*);

enum class EditorOperationStatus { AppliedToDraft, Saved, SaveFailed };
const core::json::UnitEnumSpec& describe(const EditorOperationStatus*);

// The answer of `editor.apply`, `editor.save` and `recovery.continue`. A failed save is no error: its status is
// "save_failed", `error` holds the editor's text and the draft stays in the editor.
struct EditorOperationResult {
  std::string operation_id;
  EditorOperationStatus status = EditorOperationStatus::AppliedToDraft;
  std::string editor_session_id;
  std::string draft_revision;
  std::string base_revision;
  std::optional<std::string> persisted_revision;  // none when nothing was saved
  bool dirty = false;
  bool editing_conflict = false;
  std::optional<std::string> editing_conflict_id;
  std::optional<std::string> error;
  std::optional<EditorDeliveryStatus> editor_delivery;
  bool operator==(const EditorOperationResult&) const = default;
};
const core::json::RecordSpec& describe(const EditorOperationResult*);

// The request of `editor.get_draft` and `editor.get_selection`. A continuation passes back the tokens and
// `next_offset` of the page it continues.
struct EditorReadRequest {
  std::string memo_id;
  TextLayer text_layer = TextLayer::Source;
  std::optional<std::string> editor_session_id;
  std::optional<std::string> expected_draft_revision;
  std::optional<std::string> expected_selection_revision;  // left out when written as none
  core::json::Size offset;
  std::optional<core::json::Size> length;  // none leaves the page size to the read
  bool operator==(const EditorReadRequest&) const = default;
};
const core::json::RecordSpec& describe(const EditorReadRequest*);

// Where a page's text comes from: always the editor's unsaved working copy.
enum class EditorSnapshotSource { Draft };
const core::json::UnitEnumSpec& describe(const EditorSnapshotSource*);

// The editor surface of the web UI that holds a working copy.
enum class EditorScope { RecordDetail, MemoModal };
const core::json::UnitEnumSpec& describe(const EditorScope*);

// The current visible selection of an editor, one range of its text at a time.
struct EditorSelection {
  std::string selection_revision;  // ephemeral token of the range, never a persisted annotation id
  std::string text;
  core::json::Size offset;
  std::optional<core::json::Size> next_offset;
  std::optional<std::string> selection_id;  // the persisted annotation, when the range is one
  core::json::Size total_bytes;
  bool truncated = false;
  bool operator==(const EditorSelection&) const = default;
};
const core::json::RecordSpec& describe(const EditorSelection*);

// One open editor's working copy, one range of its Markdown at a time.
struct EditorDraftSnapshot {
  std::string editor_session_id;
  std::string draft_revision;
  std::string base_revision;
  EditorScope scope = EditorScope::RecordDetail;
  bool dirty = false;
  bool editing_conflict = false;
  std::optional<std::string> editing_conflict_id;
  std::optional<std::string> markdown;
  core::json::Size offset;
  core::json::Size total_bytes;
  std::optional<core::json::Size> next_offset;
  bool truncated = false;
  std::optional<EditorSelection> selection;
  bool operator==(const EditorDraftSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const EditorDraftSnapshot*);

struct EditorDraftPage {
  EditorSnapshotSource source = EditorSnapshotSource::Draft;
  std::string memo_id;
  TextLayer text_layer = TextLayer::Source;
  std::string persisted_revision;
  std::vector<EditorDraftSnapshot> editors;
  bool operator==(const EditorDraftPage&) const = default;
};
const core::json::RecordSpec& describe(const EditorDraftPage*);

struct OperationDescriptor;

// The catalogue's descriptor of one editor read (`editor.get_draft`, `editor.get_selection`): both take an
// EditorReadRequest and answer with an EditorDraftPage; only the id, description and target differ.
OperationDescriptor build_editor_read_operation(std::string_view id, std::string_view description,
                                                std::string_view target);

}  // namespace quillet::application_api_types
