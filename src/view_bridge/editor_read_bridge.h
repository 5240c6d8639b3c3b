// Reading the working state of the editors open in the front end: unsaved drafts and visible selections. The
// read sends "automation-editor-read" to every web view, waits for one answer from each window connected when
// it began (automation_editor_read_response), and returns the merged snapshots. Nothing is saved or opened.
//
// Thread use: capture_editor_snapshots blocks its thread for at most `timeout` (30 s in production); answers
// and view departures arrive on other threads.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "application_api_types/editor/editor_contracts.h"
#include "core/error.h"
#include "documents/memo_loading.h"
#include "view_bridge/view_registry.h"

namespace quillet::view_bridge {

// The snapshots of every connected view's matching editors, "record-detail" before "memo-modal", then by
// editor session id; never empty. Failures are ApiErrors carried in the error: the handle not stored, the
// views not connected in time, no connected view, the event not emitted, a view silent until the deadline
// (each DRAFT_CAPABILITY_UNAVAILABLE, retryable); an error a view answered with, unchanged; a view detached
// during the wait (DRAFT_SESSION_EXPIRED); no matching editor anywhere (no_matching_editor_error).
core::Result<std::vector<application_api_types::EditorDraftSnapshot>> capture_editor_snapshots(
    const application_api_types::EditorReadRequest& request, bool selection_only, bool full_capture,
    Clock::duration timeout = kFrontEndDeadline);

// The answer of the window `calling_label` (command automation_editor_read_response, argument `ack`, an
// EditorReadAcknowledgement). Fails, delivering nothing, when `ack` does not decode, when the window's
// current view is not `viewId` ("Editor session expired") or when an "Ok" list repeats an editor scope ("An
// editor scope may appear only once in a view capture"). An answer to no pending read, or from a window that
// no longer owes one, is accepted and dropped.
core::Result<void> automation_editor_read_response(std::string_view calling_label, const nlohmann::json& ack);

// The failure when no view reported a matching editor: DRAFT_SESSION_EXPIRED when the request named an editor
// session, else NOT_FOUND; details with the repair operations, guidance, the current navigation scopes and
// the requested memo id.
core::ApiError no_matching_editor_error(const application_api_types::EditorReadRequest& request, bool selection_only);

// The stored memo with its revision, read through the storage gate (store ready, database open, pending
// commit replayed, after-write hook run); none when no memo has the id.
core::Result<std::optional<documents::MemoRecord>> read_memo_document_guarded(std::string_view memo_id);

// Fails every pending read that expects the view `view_id` with "Editor view detached during capture".
void fail_editor_reads_of_view(std::string_view view_id);
// Whether a read with this request id is pending.
bool editor_read_pending(std::string_view request_id);

}  // namespace quillet::view_bridge
