// The checkboxes of the memo lists that the application's windows show: a selectable list (scope), the tag and
// category choices of a folder or section, the outcome of a change of checks, and the pages of the
// list-selection reads (their requests and the change itself: requests/). Scope, row and choice ids are
// ephemeral texts of the window session.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "application_api_types/core_types/contract_refs.h"
#include "application_api_types/list_selection/requests/list_selection_requests.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// One mounted, selectable memo list; rows are counted apart from memos.
struct ListSelectionScope {
  std::string scope_id;
  std::string view_id;
  std::string label;
  std::string revision;  // an update carries it as `expected_revision`
  core::json::Size memo_count;
  core::json::Size header_memo_count;  // the set the header checkbox checks
  core::json::Size selected_count;
  core::json::Size row_count;
  core::json::Size selected_row_count;
  bool operator==(const ListSelectionScope&) const = default;
};
const core::json::RecordSpec& describe(const ListSelectionScope*);

enum class ListSelectionLabelKind { Tag, Category };
const core::json::UnitEnumSpec& describe(const ListSelectionLabelKind*);

// One tag or category checkbox of a folder or displayed section.
struct ListSelectionChoice {
  std::string choice_id;
  ListSelectionLabelKind kind = ListSelectionLabelKind::Tag;
  std::string name_preview;
  bool name_complete = false;
  core::json::Size memo_count;
  bool checked = false;
  bool operator==(const ListSelectionChoice&) const = default;
};
const core::json::RecordSpec& describe(const ListSelectionChoice*);

enum class ListSelectionOperationStatus { Applied };
const core::json::UnitEnumSpec& describe(const ListSelectionOperationStatus*);

// The answer of list_selection.update: the scope after the change.
struct ListSelectionOperationResult {
  std::string operation_id;
  ListSelectionOperationStatus status = ListSelectionOperationStatus::Applied;
  ListSelectionScope scope;
  bool operator==(const ListSelectionOperationResult&) const = default;
};
const core::json::RecordSpec& describe(const ListSelectionOperationResult*);

// The answer of list_selection.scopes.
struct ListSelectionScopesPage {
  std::vector<ListSelectionScope> items;
  std::optional<std::string> next_cursor;
  bool operator==(const ListSelectionScopesPage&) const = default;
};
const core::json::RecordSpec& describe(const ListSelectionScopesPage*);

// The answer of list_selection.get: rows in list order.
struct ListSelectionPage {
  ListSelectionScope scope;
  std::vector<ListSelectionRow> items;
  std::optional<core::json::Size> next_offset;
  bool operator==(const ListSelectionPage&) const = default;
};
const core::json::RecordSpec& describe(const ListSelectionPage*);

// The answer of list_selection.choices.
struct ListSelectionChoicesPage {
  ListSelectionScope scope;
  std::optional<std::string> folder_origin;  // addresses the folder's own tree checkbox
  core::json::Size choice_count;
  std::vector<ListSelectionChoice> items;
  std::optional<core::json::Size> next_offset;
  bool operator==(const ListSelectionChoicesPage&) const = default;
};
const core::json::RecordSpec& describe(const ListSelectionChoicesPage*);

}  // namespace quillet::application_api_types
