// The records of the selection-producer exchange: the action the back end asks of the editor that holds a
// selection, the capture that editor answers with, and the origin (view and editor session) of a capture or a
// native save. Each record also reads from the array of its member values in declaration order.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "application_api_types/bridge/outcome.h"
#include "application_api_types/core_types/write_results.h"
#include "application_api_types/selection_processing/editor_selection_target.h"
#include "core/json/codec.h"

namespace quillet::view_bridge {

// Closed; `reviewed_conflict_id` absent and null both mean none.
struct NativeMemoSaveOrigin {
  std::optional<std::string> reviewed_conflict_id;  // the editing conflict reviewed before the save
  std::string view_id;
  std::string editor_session_id;
  std::string expected_draft_revision;
  bool operator==(const NativeMemoSaveOrigin&) const = default;
};
const core::json::RecordSpec& describe(const NativeMemoSaveOrigin*);

// Closed; every member required.
struct SelectionProducerCapture {
  NativeMemoSaveOrigin origin;
  std::string base_revision;
  std::string before_markdown;  // the editor's Markdown before the capture
  std::string text;             // the captured text
  bool operator==(const SelectionProducerCapture&) const = default;
};
const core::json::RecordSpec& describe(const SelectionProducerCapture*);

struct SelectionBegin {
  application_api_types::EditorSelectionTarget source;
  bool operator==(const SelectionBegin&) const = default;
};
const core::json::RecordSpec& describe(const SelectionBegin*);

struct SelectionPrepare {
  std::string text;  // the replacement
  std::string operation_id;
  bool operator==(const SelectionPrepare&) const = default;
};
const core::json::RecordSpec& describe(const SelectionPrepare*);

struct SelectionFinish {
  std::string operation_id;
  std::optional<application_api_types::MutationResult> result;  // null when the save produced none
  bool operator==(const SelectionFinish&) const = default;
};
const core::json::RecordSpec& describe(const SelectionFinish*);

struct SelectionRelease {
  bool operator==(const SelectionRelease&) const = default;
};
const core::json::RecordSpec& describe(const SelectionRelease*);

// Tagged by `kind`: "begin", "prepare", "finish", "release".
using SelectionProducerAction = std::variant<SelectionBegin, SelectionPrepare, SelectionFinish, SelectionRelease>;
const core::json::TaggedSpec& describe(const SelectionProducerAction*);

// "Ok" with null (no capture) or a capture, or "Err" with the editor's ApiError.
using SelectionProducerOutcome = application_api_types::BridgeOutcome<std::optional<SelectionProducerCapture>>;
const core::json::SingleKeySpec& describe(const SelectionProducerOutcome*);

using SelectionProducerAcknowledgement =
    application_api_types::BridgeAcknowledgement<std::optional<SelectionProducerCapture>>;
const core::json::RecordSpec& describe(const SelectionProducerAcknowledgement*);

}  // namespace quillet::view_bridge
