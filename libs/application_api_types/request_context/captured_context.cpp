#include "application_api_types/request_context/captured_context.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::RecordSpec& describe(const CapturedTextSummary*) {
  using C = CapturedTextSummary;
  static const auto spec = json::record<C>("CapturedTextSummary", json::closed)
                               .api_module("request_context")
                               .field<&C::byte_count>("byte_count")
                               .field<&C::sha256>("sha256")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const RequestContextSnapshot*) {
  using R = RequestContextSnapshot;
  static const auto spec = json::record<R>("RequestContextSnapshot", json::closed)
                               .api_module("request_context")
                               .describe_as("Immutable invocation observation. None of these versions authorize writes.")
                               .field<&R::job_id>("job_id")
                               .field<&R::revision>("revision")
                               .field<&R::captured_at>("captured_at")
                               .field<&R::presentation>("presentation")
                               .field<&R::document_input>("document_input")
                               .field<&R::selection_input>("selection_input")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
