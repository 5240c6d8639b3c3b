#include "application_api_types/core_types/page_request.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::RecordSpec& describe(const PageRequest*) {
  static const auto spec = json::record<PageRequest>("PageRequest", json::closed)
                               .api_module("")
                               .field<&PageRequest::limit>("limit", json::defaulted)
                               .field<&PageRequest::cursor>("cursor")
                               .field<&PageRequest::query>("query")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
