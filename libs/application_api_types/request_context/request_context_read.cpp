#include "application_api_types/request_context/request_context_read.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kRequestContextModule = "request_context";
}

const json::UnitEnumSpec& describe(const RequestContextPart*) {
  static const auto spec = json::unit_enum<RequestContextPart>("RequestContextPart", {"document", "selection"})
                               .api_module(kRequestContextModule);
  return spec;
}

const json::RecordSpec& describe(const RequestContextReadRequest*) {
  using R = RequestContextReadRequest;
  static const auto spec =
      json::record<R>("RequestContextReadRequest", json::closed)
          .api_module(kRequestContextModule)
          .field<&R::job_id>(
              "job_id", json::doc("Original capture job, or a continuation explicitly retaining that same snapshot."))
          .field<&R::expected_revision>("expected_revision")
          .field<&R::part>("part", json::defaulted)
          .field<&R::offset>("offset", json::defaulted)
          .field<&R::length>("length")
          .build();
  return spec;
}

}  // namespace quillet::application_api_types
