#include "application_api_types/list_selection/requests/list_selection_requests.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kListSelectionRequestsModule = "list_selection";
}

const json::RecordSpec& describe(const ListSelectionScopesRequest*) {
  using R = ListSelectionScopesRequest;
  static const auto spec = json::record<R>("ListSelectionScopesRequest", json::closed)
                               .api_module(kListSelectionRequestsModule)
                               .field<&R::cursor>("cursor")
                               .field<&R::limit>("limit")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ListSelectionGetRequest*) {
  using R = ListSelectionGetRequest;
  static const auto spec = json::record<R>("ListSelectionGetRequest", json::closed)
                               .api_module(kListSelectionRequestsModule)
                               .field<&R::scope_id>("scope_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::selected_only>("selected_only", json::defaulted)
                               .field<&R::offset>("offset", json::defaulted)
                               .field<&R::limit>("limit")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ListSelectionChoicesRequest*) {
  using R = ListSelectionChoicesRequest;
  static const auto spec = json::record<R>("ListSelectionChoicesRequest", json::closed)
                               .api_module(kListSelectionRequestsModule)
                               .field<&R::scope_id>("scope_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::folder_id>("folder_id")
                               .field<&R::offset>("offset", json::defaulted)
                               .field<&R::limit>("limit")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ListSelectionUpdateRequest*) {
  using R = ListSelectionUpdateRequest;
  static const auto spec =
      json::record<R>("ListSelectionUpdateRequest", json::closed)
          .api_module(kListSelectionRequestsModule)
          .field<&R::scope_id>("scope_id")
          .field<&R::expected_revision>(
              "expected_revision",
              json::doc("Current /scope/revision from list_selection.get or list_selection.choices. Preceding list, "
                        "memo or selection changes can invalidate it; observe the scope after those changes."))
          .field<&R::action>("action")
          .field<&R::idempotency_key>("idempotency_key")
          .build();
  return spec;
}

}  // namespace quillet::application_api_types
