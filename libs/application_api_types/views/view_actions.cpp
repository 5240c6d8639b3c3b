#include "application_api_types/views/view_actions.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kViewActionsModule = "views";
}  // namespace

const json::RecordSpec& describe(const DocumentSearchModeAction*) {
  static const auto spec = json::record<DocumentSearchModeAction>("DocumentSearchModeAction", json::closed)
                               .field<&DocumentSearchModeAction::mode>("mode")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const DocumentSearchStepAction*) {
  static const auto spec = json::record<DocumentSearchStepAction>("DocumentSearchStepAction", json::closed)
                               .field<&DocumentSearchStepAction::step>("step")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const DocumentSearchPickAction*) {
  static const auto spec = json::record<DocumentSearchPickAction>("DocumentSearchPickAction", json::closed)
                               .field<&DocumentSearchPickAction::index>("index")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const DocumentSearchResultsAction*) {
  static const auto spec = json::record<DocumentSearchResultsAction>("DocumentSearchResultsAction", json::closed)
                               .field<&DocumentSearchResultsAction::open>("open")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ActivityAction*) {
  static const auto spec =
      json::record<ActivityAction>("ActivityAction", json::closed).field<&ActivityAction::section>("section").build();
  return spec;
}

const json::RecordSpec& describe(const DocumentSidebarAction*) {
  static const auto spec = json::record<DocumentSidebarAction>("DocumentSidebarAction", json::closed)
                               .field<&DocumentSidebarAction::open>("open")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const DocumentPanelAction*) {
  static const auto spec = json::record<DocumentPanelAction>("DocumentPanelAction", json::closed)
                               .field<&DocumentPanelAction::panel>("panel")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const TextLayerAction*) {
  static const auto spec = json::record<TextLayerAction>("TextLayerAction", json::closed)
                               .field<&TextLayerAction::text_layer>("text_layer")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const MenuAction*) {
  static const auto spec =
      json::record<MenuAction>("MenuAction", json::closed).field<&MenuAction::open>("open").build();
  return spec;
}

const json::RecordSpec& describe(const HistoryMatchAction*) {
  static const auto spec = json::record<HistoryMatchAction>("HistoryMatchAction", json::closed)
                               .field<&HistoryMatchAction::step>("step")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const AttachmentSelectionAction*) {
  static const auto spec = json::record<AttachmentSelectionAction>("AttachmentSelectionAction", json::closed)
                               .field<&AttachmentSelectionAction::attachment_ids>("attachment_ids")
                               .field<&AttachmentSelectionAction::selected>("selected")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const InboxPeriodAction*) {
  static const auto spec = json::record<InboxPeriodAction>("InboxPeriodAction", json::closed)
                               .field<&InboxPeriodAction::period>("period")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const InboxDateAction*) {
  static const auto spec =
      json::record<InboxDateAction>("InboxDateAction", json::closed).field<&InboxDateAction::date>("date").build();
  return spec;
}

const json::RecordSpec& describe(const SearchAction*) {
  static const auto spec =
      json::record<SearchAction>("SearchAction", json::closed).field<&SearchAction::query>("query").build();
  return spec;
}

const json::RecordSpec& describe(const LabelsAction*) {
  static const auto spec = json::record<LabelsAction>("LabelsAction", json::closed)
                               .field<&LabelsAction::tag_ids>("tag_ids")
                               .field<&LabelsAction::category_ids>("category_ids")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const SharedFolderScopeAction*) {
  static const auto spec = json::record<SharedFolderScopeAction>("SharedFolderScopeAction", json::closed)
                               .field<&SharedFolderScopeAction::scope>("scope")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const DateFilterAction*) {
  static const auto spec = json::record<DateFilterAction>("DateFilterAction", json::closed)
                               .field<&DateFilterAction::enabled>("enabled")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const PeriodAction*) {
  static const auto spec =
      json::record<PeriodAction>("PeriodAction", json::closed).field<&PeriodAction::period>("period").build();
  return spec;
}

const json::RecordSpec& describe(const ShiftPeriodAction*) {
  static const auto spec = json::record<ShiftPeriodAction>("ShiftPeriodAction", json::closed)
                               .field<&ShiftPeriodAction::step>("step")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const CompletionAction*) {
  static const auto spec = json::record<CompletionAction>("CompletionAction", json::closed)
                               .field<&CompletionAction::filter>("filter")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ResetAction*) {
  static const auto spec = json::record<ResetAction>("ResetAction", json::open).build();
  return spec;
}

const json::RecordSpec& describe(const SortAction*) {
  static const auto spec =
      json::record<SortAction>("SortAction", json::closed).field<&SortAction::sort>("sort").build();
  return spec;
}

const json::RecordSpec& describe(const DirectionAction*) {
  static const auto spec = json::record<DirectionAction>("DirectionAction", json::closed)
                               .field<&DirectionAction::direction>("direction")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ScheduleKindAction*) {
  static const auto spec = json::record<ScheduleKindAction>("ScheduleKindAction", json::closed)
                               .field<&ScheduleKindAction::schedule_kind>("schedule_kind")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const PinFolderAction*) {
  static const auto spec = json::record<PinFolderAction>("PinFolderAction", json::closed)
                               .field<&PinFolderAction::folder_id>("folder_id")
                               .field<&PinFolderAction::pinned>("pinned")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const SectionOrderAction*) {
  static const auto spec = json::record<SectionOrderAction>("SectionOrderAction", json::closed)
                               .field<&SectionOrderAction::section>("section")
                               .field<&SectionOrderAction::items>("items")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ExpandAction*) {
  static const auto spec =
      json::record<ExpandAction>("ExpandAction", json::closed).field<&ExpandAction::open>("open").build();
  return spec;
}

const json::RecordSpec& describe(const RevealAction*) {
  static const auto spec =
      json::record<RevealAction>("RevealAction", json::closed).field<&RevealAction::item>("item").build();
  return spec;
}

const json::TaggedSpec& describe(const ViewAction*) {
  static const auto spec =
      json::tagged<ViewAction>("ViewAction", "kind", json::closed,
                               {
                                   json::alternative<DocumentSearchModeAction>("document_search_mode"),
                                   json::alternative<DocumentSearchStepAction>("document_search_step"),
                                   json::alternative<DocumentSearchPickAction>("document_search_pick"),
                                   json::alternative<DocumentSearchResultsAction>("document_search_results"),
                                   json::alternative<ActivityAction>("activity"),
                                   json::alternative<DocumentSidebarAction>("document_sidebar"),
                                   json::alternative<DocumentPanelAction>("document_panel"),
                                   json::alternative<TextLayerAction>("text_layer"),
                                   json::alternative<MenuAction>("menu"),
                                   json::alternative<HistoryMatchAction>("history_match"),
                                   json::alternative<AttachmentSelectionAction>("attachment_selection"),
                                   json::alternative<InboxPeriodAction>("inbox_period"),
                                   json::alternative<InboxDateAction>("inbox_date"),
                                   json::alternative<SearchAction>("search"),
                                   json::alternative<LabelsAction>("labels"),
                                   json::alternative<SharedFolderScopeAction>("shared_folder_scope"),
                                   json::alternative<DateFilterAction>("date_filter"),
                                   json::alternative<PeriodAction>("period"),
                                   json::alternative<ShiftPeriodAction>("shift_period"),
                                   json::alternative<CompletionAction>("completion"),
                                   json::alternative<ResetAction>("reset"),
                                   json::alternative<SortAction>("sort"),
                                   json::alternative<DirectionAction>("direction"),
                                   json::alternative<ScheduleKindAction>("schedule_kind"),
                                   json::alternative<PinFolderAction>("pin_folder"),
                                   json::alternative<SectionOrderAction>("section_order"),
                                   json::alternative<ExpandAction>("expand"),
                                   json::alternative<RevealAction>("reveal"),
                               })
          .api_module(kViewActionsModule);
  return spec;
}

const json::RecordSpec& describe(const ViewUpdateRequest*) {
  using R = ViewUpdateRequest;
  static const auto spec = json::record<R>("ViewUpdateRequest", json::closed)
                               .api_module(kViewActionsModule)
                               .field<&R::scope_id>("scope_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::action>("action")
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
