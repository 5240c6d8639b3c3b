// The answering side of editor writes (apply or save) carried out in the front end's live editors: the table of
// pending writes, each registered under its request id with the view and operation it concerns, and the
// command with which a web view answers "automation-editor-write" (automation_editor_write_response).
//
// Thread use: answers arrive on front-end threads; the sender waits on its registration's mailbox.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "application_api_types/editor/editor_bridge.h"
#include "core/error.h"
#include "view_bridge/pending_table.h"

namespace quillet::view_bridge {

// The longest write outcome, in its compact JSON form, that a web view may answer with.
inline constexpr std::size_t kEditorReceiptBudget = 16384;

// The byte length of `outcome` in its compact JSON form: {"Err":<the ApiError>}, {"Ok":null}, or {"Ok":<the
// result with its eleven keys in declaration order, absent optionals as null>}.
std::size_t compact_outcome_length(const application_api_types::EditorWriteOutcome& outcome);

// What a pending write concerns. `bind_view(view_id, editor_session_id)` runs under the table lock when a
// result for `operation_id` arrives, before it is posted, so that the write's operation can record the view
// that carried it out when the operation names that editor session; it may be empty.
struct PendingEditorWrite {
  std::string view_id;
  std::string operation_id;
  std::function<void(std::string_view view_id, std::string_view editor_session_id)> bind_view;
};

using EditorWriteTable = PendingTable<application_api_types::EditorWriteOutcome, PendingEditorWrite>;

// The process-wide table of pending editor writes.
EditorWriteTable& pending_editor_writes();

// The answer of the window `calling_label` (command automation_editor_write_response, argument `ack`, an
// EditorWriteAcknowledgement). In this order it fails, delivering nothing, when `ack` does not decode, when the
// window's current view is not `viewId` ("Editor view expired"), when the outcome is longer than the receipt
// budget ("Editor receipt exceeds budget"). An answer to no pending write, to a write for another view or from
// a window that does not owe one is accepted and dropped.
core::Result<void> automation_editor_write_response(std::string_view calling_label, const nlohmann::json& ack);

}  // namespace quillet::view_bridge
