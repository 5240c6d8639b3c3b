#include "application_api_types/list_selection/list_selection.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kListSelectionModule = "list_selection";
}

const json::RecordSpec& describe(const ListSelectionScope*) {
  using S = ListSelectionScope;
  static const auto spec = json::record<S>("ListSelectionScope", json::closed)
                               .api_module(kListSelectionModule)
                               .field<&S::scope_id>("scope_id")
                               .field<&S::view_id>("view_id")
                               .field<&S::label>("label")
                               .field<&S::revision>("revision")
                               .field<&S::memo_count>("memo_count")
                               .field<&S::header_memo_count>("header_memo_count")
                               .field<&S::selected_count>("selected_count")
                               .field<&S::row_count>("row_count")
                               .field<&S::selected_row_count>("selected_row_count")
                               .build();
  return spec;
}

const json::UnitEnumSpec& describe(const ListSelectionLabelKind*) {
  static const auto spec = json::unit_enum<ListSelectionLabelKind>("ListSelectionLabelKind", {"tag", "category"})
                               .api_module(kListSelectionModule);
  return spec;
}

const json::RecordSpec& describe(const ListSelectionChoice*) {
  using C = ListSelectionChoice;
  static const auto spec =
      json::record<C>("ListSelectionChoice", json::closed)
          .api_module(kListSelectionModule)
          .field<&C::choice_id>("choice_id",
                                json::doc("Ephemeral choice from this scope, not a document or SQL identifier."))
          .field<&C::kind>("kind")
          .field<&C::name_preview>("name_preview")
          .field<&C::name_complete>("name_complete")
          .field<&C::memo_count>("memo_count")
          .field<&C::checked>("checked")
          .build();
  return spec;
}

const json::UnitEnumSpec& describe(const ListSelectionOperationStatus*) {
  static const auto spec = json::unit_enum<ListSelectionOperationStatus>("ListSelectionOperationStatus", {"applied"})
                               .api_module(kListSelectionModule);
  return spec;
}

const json::RecordSpec& describe(const ListSelectionOperationResult*) {
  using R = ListSelectionOperationResult;
  static const auto spec = json::record<R>("ListSelectionOperationResult", json::closed)
                               .api_module(kListSelectionModule)
                               .field<&R::operation_id>("operation_id")
                               .field<&R::status>("status")
                               .field<&R::scope>("scope")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ListSelectionScopesPage*) {
  using P = ListSelectionScopesPage;
  static const auto spec = json::record<P>("ListSelectionScopesPage", json::closed)
                               .api_module(kListSelectionModule)
                               .field<&P::items>("items")
                               .field<&P::next_cursor>("next_cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ListSelectionPage*) {
  using P = ListSelectionPage;
  static const auto spec = json::record<P>("ListSelectionPage", json::closed)
                               .api_module(kListSelectionModule)
                               .field<&P::scope>("scope")
                               .field<&P::items>("items")
                               .field<&P::next_offset>("next_offset")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ListSelectionChoicesPage*) {
  using P = ListSelectionChoicesPage;
  static const auto spec = json::record<P>("ListSelectionChoicesPage", json::closed)
                               .api_module(kListSelectionModule)
                               .field<&P::scope>("scope")
                               .field<&P::folder_origin>("folder_origin")
                               .field<&P::choice_count>("choice_count")
                               .field<&P::items>("items")
                               .field<&P::next_offset>("next_offset")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
