// The acknowledgements with which a web view answers the back end's editor requests: the outcome of a write
// (apply or save) in a live editor, the working snapshots of a read, and how a document change reached the
// view's open editors. Each arrives as the `ack` argument of its answering command, already parsed into a JSON
// value.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "application_api_types/bridge/outcome.h"
#include "application_api_types/editor/editor_contracts.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// "Ok" holds the result of the write, or null from a view that does not hold the addressed editor session.
using EditorWriteOutcome = BridgeOutcome<std::optional<EditorOperationResult>>;
const core::json::SingleKeySpec& describe(const EditorWriteOutcome*);

// "Ok" holds one snapshot per editor scope of the view that matched the read.
using EditorReadOutcome = BridgeOutcome<std::vector<EditorDraftSnapshot>>;
const core::json::SingleKeySpec& describe(const EditorReadOutcome*);

using EditorWriteAcknowledgement = BridgeAcknowledgement<std::optional<EditorOperationResult>>;
const core::json::RecordSpec& describe(const EditorWriteAcknowledgement*);

using EditorReadAcknowledgement = BridgeAcknowledgement<std::vector<EditorDraftSnapshot>>;
const core::json::RecordSpec& describe(const EditorReadAcknowledgement*);

enum class EditorScopeDeliveryStatus { Applied, EditorConflictPreserved };
const core::json::UnitEnumSpec& describe(const EditorScopeDeliveryStatus*);

// How an announced change landed in one editor scope of the answering view.
struct EditorScopeDelivery {
  EditorScope scope = EditorScope::RecordDetail;
  EditorScopeDeliveryStatus status = EditorScopeDeliveryStatus::Applied;
  bool operator==(const EditorScopeDelivery&) const = default;
};
const core::json::RecordSpec& describe(const EditorScopeDelivery*);

struct EditorChangedAcknowledgement {
  std::string operation_id;  // "editor:" and 64 hexadecimal digits, or the digits alone; the command checks it
  std::string view_id;
  std::vector<EditorScopeDelivery> deliveries;
  bool available = false;  // false when the view's editor could not take the change
  bool operator==(const EditorChangedAcknowledgement&) const = default;
};
const core::json::RecordSpec& describe(const EditorChangedAcknowledgement*);

}  // namespace quillet::application_api_types
