// What one mounted view reports it presents, tagged by `kind`: the application's activity section, the history
// list, an open document (title, text layer, side panel, sidebar, in-document search), a memo's attachments, the
// notification inbox, the navigation position and history, the filters of a list screen, or the nested folder
// list. Which variant a view reports is the view's choice; the record fixes only the shape. Every identifier,
// revision and date is an opaque string. Every member is written, a none member as null.
//
// The record is generic over the label identity of the filters' `tag_ids` and `category_ids`: portable strings
// in the application API (ViewState, the form with a published schema), the internal 64-bit label ids inside
// the application (InternalViewState).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "application_api_types/folders/folder_records.h"
#include "application_api_types/selections/memo_precondition.h"
#include "application_api_types/shared_folders/shared_folder_scope.h"
#include "application_api_types/text_layer.h"
#include "application_api_types/views/view_options.h"
#include "application_api_types/views/view_summary.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// Where the navigation view stands: a memo (with its layer), a memo in the editor, one occurrence of a plan, a
// notification or a report. Every member may be absent; no combination is required. Closed.
struct NavigationLocation {
  std::optional<std::string> memo_id;
  std::optional<std::string> editor_memo_id;
  std::optional<std::string> plan_id;
  std::optional<std::string> instance_date;
  std::optional<std::string> notification_id;
  std::optional<std::string> report_id;
  std::optional<TextLayer> text_layer;
  bool operator==(const NavigationLocation&) const = default;
};
const core::json::RecordSpec& describe(const NavigationLocation*);

// One entry of the navigation history; `navigation.open` names it by `choice_id`. Closed.
struct NavigationHistoryChoice {
  std::string choice_id;
  std::string memo_id;
  bool operator==(const NavigationHistoryChoice&) const = default;
};
const core::json::RecordSpec& describe(const NavigationHistoryChoice*);

// One entry of the history list, with the label the list shows. Closed.
struct HistoryViewChoice {
  std::string choice_id;
  std::string label;
  bool operator==(const HistoryViewChoice&) const = default;
};
const core::json::RecordSpec& describe(const HistoryViewChoice*);

// One search result inside a document. Closed.
struct DocumentSearchChoice {
  core::json::Size index = 0;
  std::string text;
  bool operator==(const DocumentSearchChoice&) const = default;
};
const core::json::RecordSpec& describe(const DocumentSearchChoice*);

// One row of the attachments list. Closed.
struct ViewAttachment {
  std::string attachment_id;
  std::string name;
  std::string revision;
  bool selected = false;
  bool operator==(const ViewAttachment&) const = default;
};
const core::json::RecordSpec& describe(const ViewAttachment*);

// The variants, each closed: a member another variant declares is refused.
struct ApplicationViewState {
  std::optional<ActivitySection> activity_section;  // none when no section is reported
  bool operator==(const ApplicationViewState&) const = default;
};
struct HistoryViewState {
  bool open = false;
  std::string query;
  std::vector<HistoryViewChoice> choices;
  std::vector<std::string> matching_choice_ids;  // the choices that match `query`
  std::optional<std::string> active_choice_id;
  bool operator==(const HistoryViewState&) const = default;
};
struct DocumentViewState {
  std::string title;
  bool read_only = false;
  bool operator==(const DocumentViewState&) const = default;
};
struct DocumentLayerViewState {
  std::string memo_id;
  TextLayer text_layer = TextLayer::Source;
  bool busy = false;
  bool operator==(const DocumentLayerViewState&) const = default;
};
struct DocumentPanelViewState {
  std::string memo_id;
  DocumentPanel panel = DocumentPanel::Details;
  std::vector<DocumentPanel> available_panels;
  bool operator==(const DocumentPanelViewState&) const = default;
};
struct DocumentSidebarViewState {
  std::string memo_id;
  bool compact = false;
  bool open = false;
  bool operator==(const DocumentSidebarViewState&) const = default;
};
struct DocumentSearchViewState {
  std::string memo_id;
  bool open = false;
  std::string query;
  std::optional<std::string> result_query;  // the query whose results are shown
  DocumentSearchMode mode = DocumentSearchMode::Exact;
  std::vector<DocumentSearchMode> available_modes;
  bool results_open = false;
  core::json::Size current = 0;
  core::json::Size total = 0;
  bool busy = false;
  std::optional<std::string> notice;
  std::vector<DocumentSearchChoice> choices;
  bool operator==(const DocumentSearchViewState&) const = default;
};
struct AttachmentsViewState {
  MemoPrecondition owner;  // the memo whose attachments are listed
  std::vector<ViewAttachment> items;
  bool operator==(const AttachmentsViewState&) const = default;
};
struct InboxViewState {
  std::optional<InboxPeriod> period;
  std::vector<std::string> available_dates;
  std::optional<std::string> selected_date;
  core::json::Size unread_count = 0;
  bool operator==(const InboxViewState&) const = default;
};
struct NavigationViewState {
  std::optional<NavigationLocation> current;
  std::vector<NavigationHistoryChoice> history;
  bool can_go_back = false;
  bool can_go_forward = false;
  bool loading = false;
  bool editor_ready = false;
  bool operator==(const NavigationViewState&) const = default;
};
// `shared_folder_scope` absent reads as the all scope.
template <class Label>
struct FiltersViewStateOf {
  SharedFolderScope shared_folder_scope = AllScope{};
  ViewScreen screen = ViewScreen::Memos;  // the list screen whose filters these are
  std::string search;
  std::vector<Label> tag_ids;
  std::vector<Label> category_ids;
  bool date_filter = false;
  ViewPeriod period;
  std::optional<ViewCompletion> completion;
  std::optional<ViewSort> sort;
  std::optional<ViewScheduleKind> schedule_kind;
  bool operator==(const FiltersViewStateOf&) const = default;
};
struct NestedViewState {
  ViewSort sort = ViewSort::Custom;
  ViewDirection direction = ViewDirection::Asc;
  std::vector<std::string> pinned_folder_ids;
  std::vector<FolderItem> pinned_order;
  std::vector<FolderItem> unfiled_order;
  bool operator==(const NestedViewState&) const = default;
};
const core::json::RecordSpec& describe(const ApplicationViewState*);
const core::json::RecordSpec& describe(const HistoryViewState*);
const core::json::RecordSpec& describe(const DocumentViewState*);
const core::json::RecordSpec& describe(const DocumentLayerViewState*);
const core::json::RecordSpec& describe(const DocumentPanelViewState*);
const core::json::RecordSpec& describe(const DocumentSidebarViewState*);
const core::json::RecordSpec& describe(const DocumentSearchViewState*);
const core::json::RecordSpec& describe(const AttachmentsViewState*);
const core::json::RecordSpec& describe(const InboxViewState*);
const core::json::RecordSpec& describe(const NavigationViewState*);
const core::json::RecordSpec& describe(const NestedViewState*);
// Declared for std::string and std::int64_t (defined in view_state.cpp).
template <class Label>
const core::json::RecordSpec& describe(const FiltersViewStateOf<Label>*);

template <class Label>
using ViewStateOf =
    std::variant<ApplicationViewState, HistoryViewState, DocumentViewState, DocumentLayerViewState,
                 DocumentPanelViewState, DocumentSidebarViewState, DocumentSearchViewState, AttachmentsViewState,
                 InboxViewState, NavigationViewState, FiltersViewStateOf<Label>, NestedViewState>;
template <class Label>
const core::json::TaggedSpec& describe(const ViewStateOf<Label>*);

using ViewState = ViewStateOf<std::string>;
using InternalViewState = ViewStateOf<std::int64_t>;
using FiltersViewState = FiltersViewStateOf<std::string>;

}  // namespace quillet::application_api_types
