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

const json::RecordSpec& describe(const SelectionRemoveManyRequest*) {
  using R = SelectionRemoveManyRequest;
  static const auto spec = json::record<R>("SelectionRemoveManyRequest", json::closed)
                               .api_module(kSelectionsModule)
                               .field<&R::memo_id>("memo_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::selection_ids>("selection_ids")
                               .field<&R::related_policy>("related_policy")
                               .field<&R::related_memos>("related_memos", json::defaulted)
                               .field<&R::document>("document")
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
