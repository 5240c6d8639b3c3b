#include "application_api_types/selections/selection_removal.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kSelectionsModule = "selections";
}

const json::UnitEnumSpec& describe(const RelatedRemovalPolicy*) {
  static const auto spec =
      json::unit_enum<RelatedRemovalPolicy>("RelatedRemovalPolicy", {"reject", "remove"}).api_module(kSelectionsModule);
  return spec;
}

const json::RecordSpec& describe(const SelectionRemoveRequest*) {
  using R = SelectionRemoveRequest;
  static const auto spec = json::record<R>("SelectionRemoveRequest", json::closed)
                               .api_module(kSelectionsModule)
                               .field<&R::memo_id>("memo_id")
                               .field<&R::selection_id>("selection_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::idempotency_key>("idempotency_key")
                               .field<&R::related_policy>("related_policy")
                               .field<&R::related_memos>("related_memos", json::defaulted)
                               .build();
  return spec;
}

const json::RecordSpec& describe(const SelectionUpdateRequest*) {
  using R = SelectionUpdateRequest;
  static const auto spec = json::record<R>("SelectionUpdateRequest", json::closed)
                               .api_module(kSelectionsModule)
                               .field<&R::memo_id>("memo_id")
                               .field<&R::selection_id>("selection_id")
                               .field<&R::text_layer>("text_layer", json::defaulted)
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::idempotency_key>("idempotency_key")
                               .field<&R::target>("target")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const SelectionRemoveManyRequest*) {
  using R = SelectionRemoveManyRequest;
  static const auto spec = json::record<R>("SelectionRemoveManyRequest", json::closed)
                               .api_module(kSelectionsModule)
                               .field<&R::memo_id>("memo_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::selection_ids>("selection_ids")
                               .field<&R::related_policy>("related_policy")
                               .field<&R::related_memos>("related_memos", json::defaulted)
                               .field<&R::document>("document", json::defaulted, json::omit_none,
                                                    json::no_schema_default)
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
