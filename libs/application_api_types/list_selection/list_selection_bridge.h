// What the web front end answers to a list-selection request ("automation-list-selection"): the
// acknowledgement that carries the outcome, and the result union whose variant answers the request's kind (a
// page of rows as the front end presents them, a page of tag and category choices, or the outcome of an
// update).
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "application_api_types/bridge/outcome.h"
#include "application_api_types/list_selection/list_selection.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// One list row as the front end presents it.
struct ListSelectionRawRow {
  std::string row_id;  // the row within its scope
  std::string memo_id;
  bool selected = false;
  std::optional<std::string> origin;  // the front end's free text, passed through unread
  std::optional<std::string> notification_id;
  bool operator==(const ListSelectionRawRow&) const = default;
};
const core::json::RecordSpec& describe(const ListSelectionRawRow*);

struct ListSelectionRawPage {
  ListSelectionScope scope;
  std::vector<ListSelectionRawRow> items;
  std::optional<core::json::Size> next_offset;  // none on the last page
  bool operator==(const ListSelectionRawPage&) const = default;
};
const core::json::RecordSpec& describe(const ListSelectionRawPage*);

struct ListSelectionGetReply {
  ListSelectionRawPage page;
  bool operator==(const ListSelectionGetReply&) const = default;
};
const core::json::RecordSpec& describe(const ListSelectionGetReply*);

struct ListSelectionChoicesReply {
  ListSelectionChoicesPage page;
  bool operator==(const ListSelectionChoicesReply&) const = default;
};
const core::json::RecordSpec& describe(const ListSelectionChoicesReply*);

// Answers an update and the lookup of an earlier update's outcome.
struct ListSelectionUpdateReply {
  ListSelectionOperationResult result;
  bool operator==(const ListSelectionUpdateReply&) const = default;
};
const core::json::RecordSpec& describe(const ListSelectionUpdateReply*);

// Tagged by `kind`.
using ListSelectionBridgeResult =
    std::variant<ListSelectionGetReply, ListSelectionChoicesReply, ListSelectionUpdateReply>;
const core::json::TaggedSpec& describe(const ListSelectionBridgeResult*);

using ListSelectionBridgeOutcome = BridgeOutcome<ListSelectionBridgeResult>;
const core::json::SingleKeySpec& describe(const ListSelectionBridgeOutcome*);

using ListSelectionBridgeAcknowledgement = BridgeAcknowledgement<ListSelectionBridgeResult>;
const core::json::RecordSpec& describe(const ListSelectionBridgeAcknowledgement*);

}  // namespace quillet::application_api_types
