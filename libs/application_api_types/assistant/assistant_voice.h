// Voice inputs of the assistant: spoken input recorded, transcribed, then kept as editable text of a chat
// (dictate) or sent once as a message (send). The requests that start, look up, list, read, stop and cancel
// one, the input as the API shows it and the acceptance of a start or control. Every record is closed. The chat
// rules the start request's descriptions publish are enforced by the start operation, not by these types.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "application_api_types/assistant/assistant_chats.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

enum class AssistantVoiceDisposition { Dictate, Send };
const core::json::UnitEnumSpec& describe(const AssistantVoiceDisposition*);

enum class AssistantVoiceState {
  Starting,
  Recording,
  Stopping,
  Waiting,
  Transcribing,
  Submitting,
  Completed,
  Cancelling,
  Cancelled,
  Failed,
  Interrupted,
};
const core::json::UnitEnumSpec& describe(const AssistantVoiceState*);

// assistant.voice_start; `context_capture` is left out of the canonical form when none.
struct AssistantVoiceStartRequest {
  std::optional<std::string> chat_id;
  std::optional<std::string> expected_revision;
  AssistantVoiceDisposition disposition = AssistantVoiceDisposition::Dictate;
  bool include_current_document = false;
  std::optional<InvocationContextRef> context_capture;
  std::string idempotency_key;
  bool operator==(const AssistantVoiceStartRequest&) const = default;
};
const core::json::RecordSpec& describe(const AssistantVoiceStartRequest*);

// assistant.voice_get.
struct AssistantVoiceRequest {
  std::string voice_id;
  bool operator==(const AssistantVoiceRequest&) const = default;
};
const core::json::RecordSpec& describe(const AssistantVoiceRequest*);

// assistant.voice_list; no chat lists the inputs of every chat. The handler bounds the page size.
struct AssistantVoiceListRequest {
  std::optional<std::string> chat_id;
  core::json::Size limit = 50;
  std::optional<std::string> cursor;
  bool operator==(const AssistantVoiceListRequest&) const = default;
};
const core::json::RecordSpec& describe(const AssistantVoiceListRequest*);

// One voice input. `revision` guards the recording controls, `transcript_revision` (the SHA-256 of the
// transcript's bytes) guards transcript reads. Every key is written, null where absent.
struct AssistantVoiceSnapshot {
  std::string voice_id;
  std::optional<std::string> chat_id;
  AssistantVoiceDisposition disposition = AssistantVoiceDisposition::Dictate;
  std::optional<std::string> job_id;
  std::string revision;
  AssistantVoiceState state = AssistantVoiceState::Starting;
  std::string started_at;
  std::optional<std::string> processing_started_at;
  std::optional<std::uint64_t> audio_duration_ms;
  std::optional<double> audio_rms;
  core::json::Size transcript_bytes;
  std::string transcript_revision;
  std::optional<std::string> error;
  bool operator==(const AssistantVoiceSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const AssistantVoiceSnapshot*);

struct AssistantVoicePage {
  std::vector<AssistantVoiceSnapshot> items;
  std::optional<std::string> next_cursor;
  bool operator==(const AssistantVoicePage&) const = default;
};
const core::json::RecordSpec& describe(const AssistantVoicePage*);

// The answer of assistant.voice_start, voice_stop and voice_cancel; `chat_id` is none for a send without chat.
struct AssistantVoiceAcceptance {
  std::string operation_id;
  std::string status;
  std::string voice_id;
  std::optional<std::string> chat_id;
  bool operator==(const AssistantVoiceAcceptance&) const = default;
};
const core::json::RecordSpec& describe(const AssistantVoiceAcceptance*);

// assistant.voice_read: a range of the transcript at its transcript revision.
struct AssistantVoiceReadRequest {
  std::string voice_id;
  std::string expected_revision;
  core::json::Size offset = 0;
  std::optional<core::json::Size> length;
  bool operator==(const AssistantVoiceReadRequest&) const = default;
};
const core::json::RecordSpec& describe(const AssistantVoiceReadRequest*);

struct AssistantVoiceText {
  AssistantVoiceSnapshot voice;
  std::string text;
  core::json::Size offset;
  std::optional<core::json::Size> next_offset;
  bool operator==(const AssistantVoiceText&) const = default;
};
const core::json::RecordSpec& describe(const AssistantVoiceText*);

// assistant.voice_stop and assistant.voice_cancel, at the input's control revision.
struct AssistantVoiceControlRequest {
  std::string voice_id;
  std::string expected_revision;
  std::string idempotency_key;
  bool operator==(const AssistantVoiceControlRequest&) const = default;
};
const core::json::RecordSpec& describe(const AssistantVoiceControlRequest*);

}  // namespace quillet::application_api_types
