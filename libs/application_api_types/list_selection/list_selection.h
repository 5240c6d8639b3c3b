// The checkboxes of the memo lists that the application's windows show: a selectable list (scope), the tag and
// category choices of a folder or section, a change of checks and its outcome, and the requests and pages of
// the list-selection reads. Scope, row and choice ids are ephemeral texts of the window session.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "application_api_types/core_types/contract_refs.h"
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

// The kinds of a change of checks; in each, `checked` is the state to set. "clear" ignores further members.
struct ListSelectionRowsAction {
  std::vector<std::string> row_ids;
  bool checked = false;
  bool operator==(const ListSelectionRowsAction&) const = default;
};
const core::json::RecordSpec& describe(const ListSelectionRowsAction*);
struct ListSelectionMemosAction {
  std::vector<std::string> memo_ids;
  bool checked = false;
  bool operator==(const ListSelectionMemosAction&) const = default;
};
const core::json::RecordSpec& describe(const ListSelectionMemosAction*);
struct ListSelectionOccurrenceAction {
  std::string origin;
  bool checked = false;
  bool operator==(const ListSelectionOccurrenceAction&) const = default;
};
const core::json::RecordSpec& describe(const ListSelectionOccurrenceAction*);
struct ListSelectionAllAction {
  bool checked = false;
  bool operator==(const ListSelectionAllAction&) const = default;
};
const core::json::RecordSpec& describe(const ListSelectionAllAction*);
struct ListSelectionMetadataAction {
  std::string choice_id;
  bool checked = false;
  bool operator==(const ListSelectionMetadataAction&) const = default;
};
const core::json::RecordSpec& describe(const ListSelectionMetadataAction*);
struct ListSelectionClearAction {
  bool operator==(const ListSelectionClearAction&) const = default;
};
const core::json::RecordSpec& describe(const ListSelectionClearAction*);

using ListSelectionAction =
    std::variant<ListSelectionRowsAction, ListSelectionMemosAction, ListSelectionOccurrenceAction,
                 ListSelectionAllAction, ListSelectionMetadataAction, ListSelectionClearAction>;
const core::json::TaggedSpec& describe(const ListSelectionAction*);

// The arguments of list_selection.update.
struct ListSelectionUpdateRequest {
  std::string scope_id;
  std::string expected_revision;
  ListSelectionAction action;
  std::string idempotency_key;
  bool operator==(const ListSelectionUpdateRequest&) const = default;
};
const core::json::RecordSpec& describe(const ListSelectionUpdateRequest*);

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

// The arguments of list_selection.scopes.
struct ListSelectionScopesRequest {
  std::optional<std::string> cursor;
  std::optional<core::json::Size> limit;
  bool operator==(const ListSelectionScopesRequest&) const = default;
};
const core::json::RecordSpec& describe(const ListSelectionScopesRequest*);

// The answer of list_selection.scopes.
struct ListSelectionScopesPage {
  std::vector<ListSelectionScope> items;
  std::optional<std::string> next_cursor;
  bool operator==(const ListSelectionScopesPage&) const = default;
};
const core::json::RecordSpec& describe(const ListSelectionScopesPage*);

// The arguments of list_selection.get.
struct ListSelectionGetRequest {
  std::string scope_id;
  std::optional<std::string> expected_revision;
  bool selected_only = false;
  core::json::Size offset = 0;
  std::optional<core::json::Size> limit;
  bool operator==(const ListSelectionGetRequest&) const = default;
};
const core::json::RecordSpec& describe(const ListSelectionGetRequest*);

// The answer of list_selection.get: rows in list order.
struct ListSelectionPage {
  ListSelectionScope scope;
  std::vector<ListSelectionRow> items;
  std::optional<core::json::Size> next_offset;
  bool operator==(const ListSelectionPage&) const = default;
};
const core::json::RecordSpec& describe(const ListSelectionPage*);

// The arguments of list_selection.choices.
struct ListSelectionChoicesRequest {
  std::string scope_id;
  std::optional<std::string> expected_revision;
  std::string folder_id;
  core::json::Size offset = 0;
  std::optional<core::json::Size> limit;
  bool operator==(const ListSelectionChoicesRequest&) const = default;
};
const core::json::RecordSpec& describe(const ListSelectionChoicesRequest*);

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
