#include "application_api_types/views/view_bridge.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::RecordSpec& describe(const FrontEndViewSnapshot*) {
  using S = FrontEndViewSnapshot;
  static const auto spec =
      json::record<S>("ViewSnapshot", json::closed).field<&S::scope>("scope").field<&S::state>("state").build();
  return spec;
}

const json::RecordSpec& describe(const ContextCaptureReply*) {
  static const auto spec = json::record<ContextCaptureReply>("ContextCapture", json::closed)
                               .field<&ContextCaptureReply::capture>("capture")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ContextCapturePageReply*) {
  static const auto spec = json::record<ContextCapturePageReply>("ContextCapturePage", json::closed)
                               .field<&ContextCapturePageReply::page>("page")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ContextCaptureReleasedReply*) {
  static const auto spec = json::record<ContextCaptureReleasedReply>("ContextCaptureReleased", json::closed)
                               .field<&ContextCaptureReleasedReply::released>("released")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ContextReply*) {
  static const auto spec =
      json::record<ContextReply>("Context", json::closed).field<&ContextReply::context>("context").build();
  return spec;
}

const json::RecordSpec& describe(const DocumentReply*) {
  static const auto spec =
      json::record<DocumentReply>("Document", json::closed).field<&DocumentReply::document>("document").build();
  return spec;
}

const json::RecordSpec& describe(const ViewGetReply*) {
  static const auto spec = json::record<ViewGetReply>("Get", json::closed).field<&ViewGetReply::view>("view").build();
  return spec;
}

const json::RecordSpec& describe(const ViewUpdateReply*) {
  static const auto spec =
      json::record<ViewUpdateReply>("Update", json::closed).field<&ViewUpdateReply::result>("result").build();
  return spec;
}

const json::TaggedSpec& describe(const ViewBridgeResult*) {
  static const auto spec = json::tagged<ViewBridgeResult>(
      "ViewBridgeResult", "kind", json::closed,
      {json::alternative<ContextCaptureReply>("context_capture"),
       json::alternative<ContextCapturePageReply>("context_capture_page"),
       json::alternative<ContextCaptureReleasedReply>("context_capture_released"),
       json::alternative<ContextReply>("context"), json::alternative<DocumentReply>("document"),
       json::alternative<ViewGetReply>("get"), json::alternative<ViewUpdateReply>("update")});
  return spec;
}

const json::SingleKeySpec& describe(const ViewBridgeOutcome*) {
  static const auto spec = bridge_outcome<ViewBridgeResult>("ViewBridgeOutcome");
  return spec;
}

const json::RecordSpec& describe(const ViewBridgeAcknowledgement*) {
  static const auto spec = bridge_acknowledgement<ViewBridgeResult>("ViewBridgeAcknowledgement");
  return spec;
}

}  // namespace quillet::application_api_types
