#include "application_api_types/list_selection/requests/list_selection_action.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::RecordSpec& describe(const RowsSelectionAction*) {
  using A = RowsSelectionAction;
  static const auto spec = json::record<A>("RowsSelectionAction", json::closed)
                               .field<&A::row_ids>("row_ids")
                               .field<&A::checked>("checked")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const MemosSelectionAction*) {
  using A = MemosSelectionAction;
  static const auto spec = json::record<A>("MemosSelectionAction", json::closed)
                               .field<&A::memo_ids>("memo_ids")
                               .field<&A::checked>("checked")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const OccurrenceSelectionAction*) {
  using A = OccurrenceSelectionAction;
  static const auto spec = json::record<A>("OccurrenceSelectionAction", json::closed)
                               .field<&A::origin>("origin")
                               .field<&A::checked>("checked")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const AllSelectionAction*) {
  static const auto spec = json::record<AllSelectionAction>("AllSelectionAction", json::closed)
                               .field<&AllSelectionAction::checked>("checked")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const MetadataSelectionAction*) {
  using A = MetadataSelectionAction;
  static const auto spec = json::record<A>("MetadataSelectionAction", json::closed)
                               .field<&A::choice_id>("choice_id")
                               .field<&A::checked>("checked")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ClearSelectionAction*) {
  static const auto spec = json::record<ClearSelectionAction>("ClearSelectionAction", json::closed).build();
  return spec;
}

const json::TaggedSpec& describe(const ListSelectionAction*) {
  static const auto spec =
      json::tagged<ListSelectionAction>(
          "ListSelectionAction", "kind", json::closed,
          {json::alternative<RowsSelectionAction>("rows"), json::alternative<MemosSelectionAction>("memos"),
           json::alternative<OccurrenceSelectionAction>("occurrence"), json::alternative<AllSelectionAction>("all"),
           json::alternative<MetadataSelectionAction>("metadata"), json::alternative<ClearSelectionAction>("clear")})
          .api_module("list_selection");
  return spec;
}

}  // namespace quillet::application_api_types
