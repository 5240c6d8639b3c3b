#include "application_api_types/selections/selection_records.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kSelectionRecordsModule = "selections";
}

const json::RecordSpec& describe(const SelectionSnapshot*) {
  using R = SelectionSnapshot;
  static const auto spec =
      json::record<R>("SelectionSnapshot", json::open)
          .api_module(kSelectionRecordsModule)
          .field<&R::memo_id>("memo_id")
          .field<&R::selection_id>("selection_id")
          .field<&R::revision>("revision")
          .field<&R::text_layer>("text_layer")
          .field<&R::selected_text>("selected_text")
          .field<&R::source_spans>("source_spans")
          .field<&R::offset_encoding>("offset_encoding")
          .field<&R::comment>("comment")
          .field<&R::messages>("messages", json::defaulted,
                               json::doc("Complete ordered discussion. `comment` is a legacy last-message preview."))
          .field<&R::plan_ids>("plan_ids")
          .field<&R::links>("links")
          .build();
  return spec;
}

const json::RecordSpec& describe(const SelectionPage*) {
  static const auto spec = json::record<SelectionPage>("SelectionPage", json::open)
                               .api_module(kSelectionRecordsModule)
                               .field<&SelectionPage::items>("items")
                               .field<&SelectionPage::next_cursor>("next_cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const SelectionPageRequest*) {
  using R = SelectionPageRequest;
  static const auto spec = json::record<R>("SelectionPageRequest", json::closed)
                               .api_module(kSelectionRecordsModule)
                               .field<&R::memo_id>("memo_id")
                               .field<&R::text_layer>("text_layer", json::defaulted)
                               .field<&R::limit>("limit", json::defaulted)
                               .field<&R::cursor>("cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const SelectionRequest*) {
  using R = SelectionRequest;
  static const auto spec = json::record<R>("SelectionRequest", json::closed)
                               .api_module(kSelectionRecordsModule)
                               .field<&R::memo_id>("memo_id")
                               .field<&R::selection_id>("selection_id")
                               .field<&R::text_layer>("text_layer", json::defaulted)
                               .build();
  return spec;
}

const json::RecordSpec& describe(const SelectionMutationResult*) {
  using R = SelectionMutationResult;
  static const auto spec =
      json::record<R>("SelectionMutationResult", json::open)
          .api_module(kSelectionRecordsModule)
          .describe_as("Original atomic postconditions; historical receipts may omit these fields.")
          .field<&R::receipt>("receipt", json::flatten)
          .field<&R::annotation_proof>(
              "annotation_proof",
              json::doc("Original complete before/after body identity for a created annotation."))
          .field<&R::selection>("selection")
          .field<&R::plan>("plan")
          .field<&R::message>("message")
          .build();
  return spec;
}

}  // namespace quillet::application_api_types
