// Small types that other contracts of the application API embed: the source of a memo export, a row of the
// list-selection view, and the precondition an inbox mutation gives for each notification.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "application_api_types/text_layer.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// The live editor session whose unsaved working version an export captures, and the draft revision read.
struct ExportEditorSnapshot {
  std::string editor_session_id;
  std::string expected_draft_revision;
  bool operator==(const ExportEditorSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const ExportEditorSnapshot*);

struct MemoExportSource {
  std::string memo_id;
  std::string expected_revision;
  TextLayer text_layer = TextLayer::Source;
  std::optional<ExportEditorSnapshot> editor_snapshot;  // none: the persisted layer; left out when written
  bool operator==(const MemoExportSource&) const = default;
};
const core::json::RecordSpec& describe(const MemoExportSource*);

// The inbox item a mutation changes and the item revision the caller read.
struct NotificationPrecondition {
  std::string notification_id;
  std::string expected_revision;
  bool operator==(const NotificationPrecondition&) const = default;
};
const core::json::RecordSpec& describe(const NotificationPrecondition*);

struct NotificationMutationRequest {
  std::vector<NotificationPrecondition> items;
  std::string idempotency_key;
  bool operator==(const NotificationMutationRequest&) const = default;
};
const core::json::RecordSpec& describe(const NotificationMutationRequest*);

// Reads the `items` of an inbox mutation request: a JSON array of preconditions, each an object or a
// two-element array [notification_id, expected_revision]. The first failure ends the read; its path names the
// element ("[2]", "[0].expected_revision"). An empty array gives an empty list.
core::json::Decoded<std::vector<NotificationPrecondition>> read_notification_preconditions(const nlohmann::json& value);

// One row of the list-selection view.
struct ListSelectionRow {
  std::string row_id;
  MemoExportSource source;
  bool selected = false;
  std::optional<std::string> origin;
  std::optional<NotificationPrecondition> notification;  // set when the row shows an inbox item
  bool operator==(const ListSelectionRow&) const = default;
};
const core::json::RecordSpec& describe(const ListSelectionRow*);

}  // namespace quillet::application_api_types
