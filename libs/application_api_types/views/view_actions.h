// The closed changes that views.update applies to a mounted view through its own controller, and the request
// that carries one. An action is an object tagged by "kind" whose other members belong to the kind; what a kind
// does to the view is the front end's to decide.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "application_api_types/folders/folder_records.h"
#include "application_api_types/shared_folders/shared_folder_scope.h"
#include "application_api_types/text_layer.h"
#include "application_api_types/views/view_options.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// The members of each kind, in declaration order. "reset" has none and ignores any member it is given.
struct DocumentSearchModeAction {
  DocumentSearchMode mode = DocumentSearchMode::Exact;
  bool operator==(const DocumentSearchModeAction&) const = default;
};
const core::json::RecordSpec& describe(const DocumentSearchModeAction*);
struct DocumentSearchStepAction {
  ViewMatchStep step = ViewMatchStep::Previous;
  bool operator==(const DocumentSearchStepAction&) const = default;
};
const core::json::RecordSpec& describe(const DocumentSearchStepAction*);
struct DocumentSearchPickAction {
  core::json::Size index;
  bool operator==(const DocumentSearchPickAction&) const = default;
};
const core::json::RecordSpec& describe(const DocumentSearchPickAction*);
struct DocumentSearchResultsAction {
  bool open = false;
  bool operator==(const DocumentSearchResultsAction&) const = default;
};
const core::json::RecordSpec& describe(const DocumentSearchResultsAction*);
struct ActivityAction {
  ActivitySection section = ActivitySection::Memos;
  bool operator==(const ActivityAction&) const = default;
};
const core::json::RecordSpec& describe(const ActivityAction*);
struct DocumentSidebarAction {
  bool open = false;
  bool operator==(const DocumentSidebarAction&) const = default;
};
const core::json::RecordSpec& describe(const DocumentSidebarAction*);
struct DocumentPanelAction {
  DocumentPanel panel = DocumentPanel::Details;
  bool operator==(const DocumentPanelAction&) const = default;
};
const core::json::RecordSpec& describe(const DocumentPanelAction*);
struct TextLayerAction {
  TextLayer text_layer = TextLayer::Source;
  bool operator==(const TextLayerAction&) const = default;
};
const core::json::RecordSpec& describe(const TextLayerAction*);
struct MenuAction {
  bool open = false;
  bool operator==(const MenuAction&) const = default;
};
const core::json::RecordSpec& describe(const MenuAction*);
struct HistoryMatchAction {
  ViewMatchStep step = ViewMatchStep::Previous;
  bool operator==(const HistoryMatchAction&) const = default;
};
const core::json::RecordSpec& describe(const HistoryMatchAction*);
struct AttachmentSelectionAction {
  std::vector<std::string> attachment_ids;
  bool selected = false;
  bool operator==(const AttachmentSelectionAction&) const = default;
};
const core::json::RecordSpec& describe(const AttachmentSelectionAction*);
struct InboxPeriodAction {
  InboxPeriod period = InboxPeriod::All;
  bool operator==(const InboxPeriodAction&) const = default;
};
const core::json::RecordSpec& describe(const InboxPeriodAction*);
struct InboxDateAction {
  std::optional<std::string> date;
  bool operator==(const InboxDateAction&) const = default;
};
const core::json::RecordSpec& describe(const InboxDateAction*);
struct SearchAction {
  std::string query;
  bool operator==(const SearchAction&) const = default;
};
const core::json::RecordSpec& describe(const SearchAction*);
struct LabelsAction {
  std::vector<std::string> tag_ids;
  std::vector<std::string> category_ids;
  bool operator==(const LabelsAction&) const = default;
};
const core::json::RecordSpec& describe(const LabelsAction*);
struct SharedFolderScopeAction {
  SharedFolderScope scope;
  bool operator==(const SharedFolderScopeAction&) const = default;
};
const core::json::RecordSpec& describe(const SharedFolderScopeAction*);
struct DateFilterAction {
  bool enabled = false;
  bool operator==(const DateFilterAction&) const = default;
};
const core::json::RecordSpec& describe(const DateFilterAction*);
struct PeriodAction {
  ViewPeriod period;
  bool operator==(const PeriodAction&) const = default;
};
const core::json::RecordSpec& describe(const PeriodAction*);
struct ShiftPeriodAction {
  ViewPeriodStep step = ViewPeriodStep::Previous;
  bool operator==(const ShiftPeriodAction&) const = default;
};
const core::json::RecordSpec& describe(const ShiftPeriodAction*);
struct CompletionAction {
  ViewCompletion filter = ViewCompletion::All;
  bool operator==(const CompletionAction&) const = default;
};
const core::json::RecordSpec& describe(const CompletionAction*);
struct ResetAction {
  bool operator==(const ResetAction&) const = default;
};
const core::json::RecordSpec& describe(const ResetAction*);
struct SortAction {
  ViewSort sort = ViewSort::Custom;
  bool operator==(const SortAction&) const = default;
};
const core::json::RecordSpec& describe(const SortAction*);
struct DirectionAction {
  ViewDirection direction = ViewDirection::Asc;
  bool operator==(const DirectionAction&) const = default;
};
const core::json::RecordSpec& describe(const DirectionAction*);
struct ScheduleKindAction {
  std::optional<ViewScheduleKind> schedule_kind;
  bool operator==(const ScheduleKindAction&) const = default;
};
const core::json::RecordSpec& describe(const ScheduleKindAction*);
struct PinFolderAction {
  std::string folder_id;
  bool pinned = false;
  bool operator==(const PinFolderAction&) const = default;
};
const core::json::RecordSpec& describe(const PinFolderAction*);
struct SectionOrderAction {
  ViewSection section = ViewSection::Pinned;
  std::vector<FolderItem> items;
  bool operator==(const SectionOrderAction&) const = default;
};
const core::json::RecordSpec& describe(const SectionOrderAction*);
struct ExpandAction {
  bool open = false;
  bool operator==(const ExpandAction&) const = default;
};
const core::json::RecordSpec& describe(const ExpandAction*);
struct RevealAction {
  FolderItem item;
  bool operator==(const RevealAction&) const = default;
};
const core::json::RecordSpec& describe(const RevealAction*);

// Tagged by "kind"; the 28 kinds in declaration order.
using ViewAction =
    std::variant<DocumentSearchModeAction, DocumentSearchStepAction, DocumentSearchPickAction,
                 DocumentSearchResultsAction, ActivityAction, DocumentSidebarAction, DocumentPanelAction,
                 TextLayerAction, MenuAction, HistoryMatchAction, AttachmentSelectionAction, InboxPeriodAction,
                 InboxDateAction, SearchAction, LabelsAction, SharedFolderScopeAction, DateFilterAction, PeriodAction,
                 ShiftPeriodAction, CompletionAction, ResetAction, SortAction, DirectionAction, ScheduleKindAction,
                 PinFolderAction, SectionOrderAction, ExpandAction, RevealAction>;
const core::json::TaggedSpec& describe(const ViewAction*);

// The arguments of views.update.
struct ViewUpdateRequest {
  std::string scope_id;
  std::string expected_revision;
  ViewAction action;
  std::string idempotency_key;
  bool operator==(const ViewUpdateRequest&) const = default;
};
const core::json::RecordSpec& describe(const ViewUpdateRequest*);

}  // namespace quillet::application_api_types
