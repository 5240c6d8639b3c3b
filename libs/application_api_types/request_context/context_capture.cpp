#include "application_api_types/request_context/context_capture.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::RecordSpec& describe(const FrozenContextCapture*) {
  using C = FrozenContextCapture;
  static const auto spec = json::record<C>("FrozenContextCapture", json::closed)
                               .field<&C::capture_id>("capture_id")
                               .field<&C::captured_at>("captured_at")
                               .field<&C::presentation>("presentation")
                               .field<&C::document>("document")
                               .field<&C::selection>("selection")
                               .field<&C::selection_locator>("selection_locator")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ContextCapturePage*) {
  using P = ContextCapturePage;
  static const auto spec = json::record<P>("ContextCapturePage", json::closed)
                               .field<&P::capture_id>("capture_id")
                               .field<&P::part>("part")
                               .field<&P::offset>("offset")
                               .field<&P::text>("text")
                               .field<&P::chunk_sha256>("chunk_sha256")
                               .field<&P::next_offset>("next_offset")
                               .field<&P::complete>("complete")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
