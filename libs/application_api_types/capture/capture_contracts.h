// The requests and results of the microphone capture operations, and the catalogue builder of the domain.
// Requests are closed; results admit members they do not declare, except the captured audio descriptor.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "application_api_types/capture/processing_save_mode.h"
#include "application_api_types/operation_descriptor.h"
#include "application_api_types/options/processing_options.h"
#include "application_api_types/queue/queue_task_reference.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

struct CaptureStartRequest {
  std::optional<std::string> session_id;  // a new UUID; the handler checks it
  ProcessingOptions processing;
  std::optional<std::string> custom_action_text;
  ProcessingSaveMode save_mode = ProcessingSaveMode::ReviewDraft;
  std::string idempotency_key;
  bool operator==(const CaptureStartRequest&) const = default;
};
const core::json::RecordSpec& describe(const CaptureStartRequest*);

struct CaptureStopRequest {
  std::string capture_id;
  std::string expected_revision;  // the snapshot's revision
  std::string idempotency_key;
  bool operator==(const CaptureStopRequest&) const = default;
};
const core::json::RecordSpec& describe(const CaptureStopRequest*);

struct CaptureConfigureRequest {
  std::string capture_id;
  std::string expected_revision;
  ProcessingOptions processing;  // the new per-run choices
  std::optional<std::string> custom_action_text;
  std::string idempotency_key;
  bool operator==(const CaptureConfigureRequest&) const = default;
};
const core::json::RecordSpec& describe(const CaptureConfigureRequest*);

// No capture id observes the current microphone.
struct CaptureStatusRequest {
  std::optional<std::string> capture_id;
  bool operator==(const CaptureStatusRequest&) const = default;
};
const core::json::RecordSpec& describe(const CaptureStatusRequest*);

enum class CaptureAction { Start, Stop, Configure };
const core::json::UnitEnumSpec& describe(const CaptureAction*);

struct CaptureAcceptance {
  CaptureAction action = CaptureAction::Start;
  std::string operation_id;
  std::string status;
  std::string capture_id;
  std::string session_id;
  std::string memo_id;
  std::optional<std::string> configuration_revision;
  bool operator==(const CaptureAcceptance&) const = default;
};
const core::json::RecordSpec& describe(const CaptureAcceptance*);

// The first four are the live phases, in the order a run passes through them.
enum class CapturePhase { Starting, Recording, Stopping, Processing, Completed, Failed, Cancelled, Interrupted, Unavailable };
const core::json::UnitEnumSpec& describe(const CapturePhase*);

// The audio captured so far. Closed.
struct CapturedAudioSnapshot {
  std::string revision;
  std::uint64_t sample_count = 0;
  std::uint32_t sample_rate = 0;
  bool operator==(const CapturedAudioSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const CapturedAudioSnapshot*);

struct CaptureSnapshot {
  std::string capture_id;
  std::string session_id;
  std::string memo_id;
  std::string revision;  // what stop and configure take as expected_revision
  CapturePhase phase = CapturePhase::Starting;
  bool microphone_active = false;
  bool stop_available = false;
  bool configure_available = false;
  std::optional<ProcessingOptions> processing;
  std::optional<std::string> custom_action_text;
  bool memo_available = false;
  std::optional<QueueTaskReference> queue_task;
  std::optional<CapturedAudioSnapshot> audio_input;
  bool operator==(const CaptureSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const CaptureSnapshot*);

struct CaptureStatus {
  std::optional<CaptureSnapshot> capture;
  bool operator==(const CaptureStatus&) const = default;
};
const core::json::RecordSpec& describe(const CaptureStatus*);

// capture.start, capture.stop, capture.configure and capture.status, in this order.
std::vector<OperationDescriptor> build_capture_operations();

}  // namespace quillet::application_api_types
