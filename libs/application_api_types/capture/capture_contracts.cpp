#include "application_api_types/capture/capture_contracts.h"

#include "application_api_types/contract.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::RecordSpec& describe(const CaptureStartRequest*) {
  static const auto spec =
      json::record<CaptureStartRequest>("CaptureStartRequest", json::closed)
          .api_module("capture")
          .field<&CaptureStartRequest::session_id>(
              "session_id", json::doc("Optional new UUID; existing sessions/memos cannot be replaced by Start."))
          .field<&CaptureStartRequest::processing>("processing")
          .field<&CaptureStartRequest::custom_action_text>("custom_action_text")
          .field<&CaptureStartRequest::save_mode>("save_mode", json::defaulted)
          .field<&CaptureStartRequest::idempotency_key>("idempotency_key")
          .build();
  return spec;
}

const json::RecordSpec& describe(const CaptureStopRequest*) {
  static const auto spec = json::record<CaptureStopRequest>("CaptureStopRequest", json::closed)
                               .api_module("capture")
                               .field<&CaptureStopRequest::capture_id>("capture_id")
                               .field<&CaptureStopRequest::expected_revision>("expected_revision")
                               .field<&CaptureStopRequest::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const CaptureConfigureRequest*) {
  static const auto spec = json::record<CaptureConfigureRequest>("CaptureConfigureRequest", json::closed)
                               .api_module("capture")
                               .field<&CaptureConfigureRequest::capture_id>("capture_id")
                               .field<&CaptureConfigureRequest::expected_revision>("expected_revision")
                               .field<&CaptureConfigureRequest::processing>("processing")
                               .field<&CaptureConfigureRequest::custom_action_text>("custom_action_text")
                               .field<&CaptureConfigureRequest::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const CaptureStatusRequest*) {
  static const auto spec =
      json::record<CaptureStatusRequest>("CaptureStatusRequest", json::closed)
          .api_module("capture")
          .field<&CaptureStatusRequest::capture_id>(
              "capture_id", json::doc("Omit to observe the current microphone; a retained ID reads that capture."))
          .build();
  return spec;
}

const json::UnitEnumSpec& describe(const CaptureAction*) {
  static const auto spec =
      json::unit_enum<CaptureAction>("CaptureAction", {"start", "stop", "configure"}).api_module("capture");
  return spec;
}

const json::RecordSpec& describe(const CaptureAcceptance*) {
  static const auto spec = json::record<CaptureAcceptance>("CaptureAcceptance", json::open)
                               .api_module("capture")
                               .field<&CaptureAcceptance::action>("action")
                               .field<&CaptureAcceptance::operation_id>("operation_id")
                               .field<&CaptureAcceptance::status>("status")
                               .field<&CaptureAcceptance::capture_id>("capture_id")
                               .field<&CaptureAcceptance::session_id>("session_id")
                               .field<&CaptureAcceptance::memo_id>("memo_id")
                               .field<&CaptureAcceptance::configuration_revision>("configuration_revision",
                                                                                  json::defaulted)
                               .build();
  return spec;
}

const json::UnitEnumSpec& describe(const CapturePhase*) {
  static const auto spec =
      json::unit_enum<CapturePhase>("CapturePhase", {"starting", "recording", "stopping", "processing", "completed",
                                                     "failed", "cancelled", "interrupted", "unavailable"})
          .api_module("capture");
  return spec;
}

const json::RecordSpec& describe(const CapturedAudioSnapshot*) {
  static const auto spec = json::record<CapturedAudioSnapshot>("CapturedAudioSnapshot", json::closed)
                               .api_module("capture")
                               .field<&CapturedAudioSnapshot::revision>("revision")
                               .field<&CapturedAudioSnapshot::sample_count>("sample_count")
                               .field<&CapturedAudioSnapshot::sample_rate>("sample_rate")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const CaptureSnapshot*) {
  static const auto spec =
      json::record<CaptureSnapshot>("CaptureSnapshot", json::open)
          .api_module("capture")
          .field<&CaptureSnapshot::capture_id>("capture_id")
          .field<&CaptureSnapshot::session_id>("session_id")
          .field<&CaptureSnapshot::memo_id>("memo_id")
          .field<&CaptureSnapshot::revision>("revision")
          .field<&CaptureSnapshot::phase>("phase")
          .field<&CaptureSnapshot::microphone_active>("microphone_active")
          .field<&CaptureSnapshot::stop_available>("stop_available")
          .field<&CaptureSnapshot::configure_available>("configure_available")
          .field<&CaptureSnapshot::processing>(
              "processing", json::doc("Last acknowledged choices for this run, independent of future memo defaults."))
          .field<&CaptureSnapshot::custom_action_text>("custom_action_text")
          .field<&CaptureSnapshot::memo_available>("memo_available")
          .field<&CaptureSnapshot::queue_task>("queue_task")
          .field<&CaptureSnapshot::audio_input>("audio_input")
          .build();
  return spec;
}

const json::RecordSpec& describe(const CaptureStatus*) {
  static const auto spec = json::record<CaptureStatus>("CaptureStatus", json::open)
                               .api_module("capture")
                               .field<&CaptureStatus::capture>("capture")
                               .build();
  return spec;
}

namespace {

constexpr std::string_view kStartDescription =
    "Start one microphone capture with explicit per-memo processing choices. Uses normal OS permission and the "
    "existing voice queue. Acceptance and the memo commit before microphone startup; retry never opens another "
    "recording, including after restart. Another starting/active microphone is refused. Stop finalizes and "
    "processes in the backend, including when the UI is in the background.";
constexpr std::string_view kStopDescription =
    "Request Stop for the exact observed microphone incarnation and revision. Acceptance precedes the stop signal. "
    "Poll capture.status for stream closure and transcription outcome; a replay cannot stop a later recording.";
constexpr std::string_view kConfigureDescription =
    "Change per-run processing choices on the observed starting or recording capture. Does not change future memo "
    "defaults or global Settings. Stop freezes the latest acknowledged choices. Original-request recovery never "
    "replaces newer choices or restarts a microphone.";
constexpr std::string_view kStatusDescription =
    "Observe the current microphone or a retained capture ID. Starting, physical recording, stopping and post-stop "
    "processing are distinct. Queue references use queue controls; completed content is read through the memo "
    "document tools. Interrupted captures are retained and never automatically restarted.";

OperationSpec capture_control(std::string_view id, std::string_view description, bool requires_revision) {
  return OperationSpec{id,   description, "capture", Effect::Execute, ResultKind::CaptureAcceptance, std::nullopt,
                       MemoCitationEffect::None, requires_revision, true};
}

}  // namespace

std::vector<OperationDescriptor> build_capture_operations() {
  std::vector<OperationDescriptor> descriptors;
  descriptors.reserve(4);
  descriptors.push_back(describe_operation(capture_control("capture.start", kStartDescription, false),
                                           request_contract<CaptureStartRequest>(),
                                           result_contract<CaptureAcceptance>()));
  descriptors.push_back(describe_operation(capture_control("capture.stop", kStopDescription, true),
                                           request_contract<CaptureStopRequest>(),
                                           result_contract<CaptureAcceptance>()));
  descriptors.push_back(describe_operation(capture_control("capture.configure", kConfigureDescription, true),
                                           request_contract<CaptureConfigureRequest>(),
                                           result_contract<CaptureAcceptance>()));
  descriptors.push_back(describe_operation(
      OperationSpec{"capture.status", kStatusDescription, "capture", Effect::Read, ResultKind::Capture,
                    ResourceKind::Capture, MemoCitationEffect::None, false, false},
      request_contract<CaptureStatusRequest>(), result_contract<CaptureStatus>()));
  return descriptors;
}

}  // namespace quillet::application_api_types
