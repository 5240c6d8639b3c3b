#include "application_api_types/views/state/view_state.h"

#include "core/text.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kViewStateModule = "views";
}

const json::RecordSpec& describe(const NavigationLocation*) {
  using L = NavigationLocation;
  static const auto spec = json::record<L>("NavigationLocation", json::closed)
                               .api_module(kViewStateModule)
                               .field<&L::memo_id>("memo_id")
                               .field<&L::editor_memo_id>("editor_memo_id")
                               .field<&L::plan_id>("plan_id")
                               .field<&L::instance_date>("instance_date")
                               .field<&L::notification_id>("notification_id")
                               .field<&L::report_id>("report_id")
                               .field<&L::text_layer>("text_layer")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const NavigationHistoryChoice*) {
  using C = NavigationHistoryChoice;
  static const auto spec = json::record<C>("NavigationHistoryChoice", json::closed)
                               .api_module(kViewStateModule)
                               .field<&C::choice_id>("choice_id")
                               .field<&C::memo_id>("memo_id")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const HistoryViewChoice*) {
  using C = HistoryViewChoice;
  static const auto spec = json::record<C>("HistoryViewChoice", json::closed)
                               .api_module(kViewStateModule)
                               .field<&C::choice_id>("choice_id")
                               .field<&C::label>("label")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const DocumentSearchChoice*) {
  using C = DocumentSearchChoice;
  static const auto spec = json::record<C>("DocumentSearchChoice", json::closed)
                               .api_module(kViewStateModule)
                               .field<&C::index>("index")
                               .field<&C::text>("text")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ViewAttachment*) {
  using A = ViewAttachment;
  static const auto spec = json::record<A>("ViewAttachment", json::closed)
                               .api_module(kViewStateModule)
                               .field<&A::attachment_id>("attachment_id")
                               .field<&A::name>("name")
                               .field<&A::revision>("revision")
                               .field<&A::selected>("selected")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ApplicationViewState*) {
  static const auto spec = json::record<ApplicationViewState>("ApplicationViewState", json::closed)
                               .field<&ApplicationViewState::activity_section>("activity_section", json::defaulted)
                               .build();
  return spec;
}

const json::RecordSpec& describe(const HistoryViewState*) {
  using S = HistoryViewState;
  static const auto spec = json::record<S>("HistoryViewState", json::closed)
                               .field<&S::open>("open")
                               .field<&S::query>("query")
                               .field<&S::choices>("choices")
                               .field<&S::matching_choice_ids>("matching_choice_ids")
                               .field<&S::active_choice_id>("active_choice_id")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const DocumentViewState*) {
  using S = DocumentViewState;
  static const auto spec = json::record<S>("DocumentViewState", json::closed)
                               .field<&S::title>("title")
                               .field<&S::read_only>("read_only")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const DocumentLayerViewState*) {
  using S = DocumentLayerViewState;
  static const auto spec = json::record<S>("DocumentLayerViewState", json::closed)
                               .field<&S::memo_id>("memo_id")
                               .field<&S::text_layer>("text_layer")
                               .field<&S::busy>("busy")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const DocumentPanelViewState*) {
  using S = DocumentPanelViewState;
  static const auto spec = json::record<S>("DocumentPanelViewState", json::closed)
                               .field<&S::memo_id>("memo_id")
                               .field<&S::panel>("panel")
                               .field<&S::available_panels>("available_panels")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const DocumentSidebarViewState*) {
  using S = DocumentSidebarViewState;
  static const auto spec = json::record<S>("DocumentSidebarViewState", json::closed)
                               .field<&S::memo_id>("memo_id")
                               .field<&S::compact>("compact")
                               .field<&S::open>("open")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const DocumentSearchViewState*) {
  using S = DocumentSearchViewState;
  static const auto spec = json::record<S>("DocumentSearchViewState", json::closed)
                               .field<&S::memo_id>("memo_id")
                               .field<&S::open>("open")
                               .field<&S::query>("query")
                               .field<&S::result_query>("result_query")
                               .field<&S::mode>("mode")
                               .field<&S::available_modes>("available_modes")
                               .field<&S::results_open>("results_open")
                               .field<&S::current>("current")
                               .field<&S::total>("total")
                               .field<&S::busy>("busy")
                               .field<&S::notice>("notice")
                               .field<&S::choices>("choices")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const AttachmentsViewState*) {
  using S = AttachmentsViewState;
  static const auto spec = json::record<S>("AttachmentsViewState", json::closed)
                               .field<&S::owner>("owner")
                               .field<&S::items>("items")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const InboxViewState*) {
  using S = InboxViewState;
  static const auto spec = json::record<S>("InboxViewState", json::closed)
                               .field<&S::period>("period")
                               .field<&S::available_dates>("available_dates")
                               .field<&S::selected_date>("selected_date")
                               .field<&S::unread_count>("unread_count")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const NavigationViewState*) {
  using S = NavigationViewState;
  static const auto spec = json::record<S>("NavigationViewState", json::closed)
                               .field<&S::current>("current")
                               .field<&S::history>("history")
                               .field<&S::can_go_back>("can_go_back")
                               .field<&S::can_go_forward>("can_go_forward")
                               .field<&S::loading>("loading")
                               .field<&S::editor_ready>("editor_ready")
                               .build();
  return spec;
}

template <class Label>
const json::RecordSpec& describe(const FiltersViewStateOf<Label>*) {
  using S = FiltersViewStateOf<Label>;
  static const auto spec = json::record<S>("FiltersViewState", json::closed)
                               .template field<&S::shared_folder_scope>("shared_folder_scope", json::defaulted)
                               .template field<&S::screen>("screen")
                               .template field<&S::search>("search")
                               .template field<&S::tag_ids>("tag_ids")
                               .template field<&S::category_ids>("category_ids")
                               .template field<&S::date_filter>("date_filter")
                               .template field<&S::period>("period")
                               .template field<&S::completion>("completion")
                               .template field<&S::sort>("sort")
                               .template field<&S::schedule_kind>("schedule_kind")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const NestedViewState*) {
  using S = NestedViewState;
  static const auto spec = json::record<S>("NestedViewState", json::closed)
                               .field<&S::sort>("sort")
                               .field<&S::direction>("direction")
                               .field<&S::pinned_folder_ids>("pinned_folder_ids")
                               .field<&S::pinned_order>("pinned_order")
                               .field<&S::unfiled_order>("unfiled_order")
                               .build();
  return spec;
}

template <class Label>
const json::TaggedSpec& describe(const ViewStateOf<Label>*) {
  static const auto spec = [] {
    auto tagged = json::tagged<ViewStateOf<Label>>(
        "ViewState", "kind", json::closed,
        {json::alternative<ApplicationViewState>("application"), json::alternative<HistoryViewState>("history"),
         json::alternative<DocumentViewState>("document"),
         json::alternative<DocumentLayerViewState>("document_layer"),
         json::alternative<DocumentPanelViewState>("document_panel"),
         json::alternative<DocumentSidebarViewState>("document_sidebar"),
         json::alternative<DocumentSearchViewState>("document_search"),
         json::alternative<AttachmentsViewState>("attachments"), json::alternative<InboxViewState>("inbox"),
         json::alternative<NavigationViewState>("navigation"),
         json::alternative<FiltersViewStateOf<Label>>("filters"), json::alternative<NestedViewState>("nested")});
    tagged.api_module(kViewStateModule);
    // The internal form is a type of its own, so one schema document never merges the two.
    if constexpr (!std::is_same_v<Label, std::string>) {
      tagged.identity = core::concat({json::api_identity(kViewStateModule, "ViewState"), "<i64>"});
    }
    return tagged;
  }();
  return spec;
}

template const json::RecordSpec& describe(const FiltersViewStateOf<std::string>*);
template const json::RecordSpec& describe(const FiltersViewStateOf<std::int64_t>*);
template const json::TaggedSpec& describe(const ViewStateOf<std::string>*);
template const json::TaggedSpec& describe(const ViewStateOf<std::int64_t>*);

}  // namespace quillet::application_api_types
