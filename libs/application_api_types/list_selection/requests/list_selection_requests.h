// The requests of the list-selection operations, which read and change the checkboxes of a memo list mounted in
// the user interface: the scopes (`list_selection.scopes`), one scope's rows (`list_selection.get`), the tag and
// category choices of a folder or section (`list_selection.choices`) and a change of checks
// (`list_selection.update`). Strings are taken as they are; paging bounds are the operations' checks.
#pragma once

#include <optional>
#include <string>

#include "application_api_types/list_selection/requests/list_selection_action.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// Closed.
struct ListSelectionScopesRequest {
  std::optional<std::string> cursor;  // `next_cursor` of the previous page
  std::optional<core::json::Size> limit;
  bool operator==(const ListSelectionScopesRequest&) const = default;
};
const core::json::RecordSpec& describe(const ListSelectionScopesRequest*);

// Closed.
struct ListSelectionGetRequest {
  std::string scope_id;
  std::optional<std::string> expected_revision;
  bool selected_only = false;  // only the checked memos, not every presented row
  core::json::Size offset = 0;
  std::optional<core::json::Size> limit;
  bool operator==(const ListSelectionGetRequest&) const = default;
};
const core::json::RecordSpec& describe(const ListSelectionGetRequest*);

// Closed.
struct ListSelectionChoicesRequest {
  std::string scope_id;
  std::optional<std::string> expected_revision;
  std::string folder_id;  // the folder or displayed section whose choices are read
  core::json::Size offset = 0;
  std::optional<core::json::Size> limit;
  bool operator==(const ListSelectionChoicesRequest&) const = default;
};
const core::json::RecordSpec& describe(const ListSelectionChoicesRequest*);

// Closed; every member required.
struct ListSelectionUpdateRequest {
  std::string scope_id;
  std::string expected_revision;  // the scope revision last observed
  ListSelectionAction action;
  std::string idempotency_key;
  bool operator==(const ListSelectionUpdateRequest&) const = default;
};
const core::json::RecordSpec& describe(const ListSelectionUpdateRequest*);

}  // namespace quillet::application_api_types
