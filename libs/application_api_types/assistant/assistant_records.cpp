#include "application_api_types/assistant/assistant_chats.h"
#include "application_api_types/assistant/assistant_exports.h"
#include "application_api_types/assistant/assistant_voice.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kAssistantModule = "assistant";
}

const json::RecordSpec& describe(const InvocationContextRef*) {
  using R = InvocationContextRef;
  static const auto spec =
      json::record<R>("InvocationContextRef", json::closed)
          .api_module("request_context")
          .field<&R::view_id>("view_id")
          .field<&R::capture_id>("capture_id")
          .field<&R::unavailable>("unavailable", json::defaulted, json::omit_false, json::no_schema_default)
          .build();
  return spec;
}

const json::RecordSpec& describe(const AssistantChatRequest*) {
  static const auto spec = json::record<AssistantChatRequest>("AssistantChatRequest", json::closed)
                               .api_module(kAssistantModule)
                               .field<&AssistantChatRequest::chat_id>("chat_id")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const AssistantMessagesRequest*) {
  using R = AssistantMessagesRequest;
  static const auto spec = json::record<R>("AssistantMessagesRequest", json::closed)
                               .api_module(kAssistantModule)
                               .field<&R::chat_id>("chat_id")
                               .field<&R::newest_first>("newest_first", json::defaulted)
                               .field<&R::limit>("limit", json::defaulted)
                               .field<&R::cursor>("cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const AssistantReadRequest*) {
  using R = AssistantReadRequest;
  static const auto spec = json::record<R>("AssistantReadRequest", json::closed)
                               .api_module(kAssistantModule)
                               .field<&R::chat_id>("chat_id")
                               .field<&R::message_id>("message_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::offset>("offset", json::defaulted)
                               .field<&R::length>("length")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const AssistantCreateRequest*) {
  using R = AssistantCreateRequest;
  static const auto spec = json::record<R>("AssistantCreateRequest", json::closed)
                               .api_module(kAssistantModule)
                               .field<&R::title>("title")
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const AssistantSendRequest*) {
  using R = AssistantSendRequest;
  static const auto spec =
      json::record<R>("AssistantSendRequest", json::closed)
          .api_module(kAssistantModule)
          .field<&R::chat_id>("chat_id")
          .field<&R::expected_revision>("expected_revision")
          .field<&R::text>("text")
          .field<&R::include_current_document>(
              "include_current_document", json::defaulted,
              json::doc("Frozen current application context is read without saving the editor."))
          .field<&R::context_voice_id>("context_voice_id", json::defaulted)
          .field<&R::context_capture>("context_capture", json::omit_none)
          .field<&R::idempotency_key>("idempotency_key")
          .build();
  return spec;
}

const json::RecordSpec& describe(const AssistantDeleteRequest*) {
  using R = AssistantDeleteRequest;
  static const auto spec = json::record<R>("AssistantDeleteRequest", json::closed)
                               .api_module(kAssistantModule)
                               .field<&R::chat_id>("chat_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const AssistantChatSnapshot*) {
  using S = AssistantChatSnapshot;
  static const auto spec = json::record<S>("AssistantChatSnapshot", json::closed)
                               .api_module(kAssistantModule)
                               .field<&S::chat_id>("chat_id")
                               .field<&S::revision>("revision")
                               .field<&S::title>("title")
                               .field<&S::created_at>("created_at")
                               .field<&S::updated_at>("updated_at")
                               .field<&S::turn_count>("turn_count")
                               .field<&S::unread_report_id>("unread_report_id", json::defaulted)
                               .build();
  return spec;
}

const json::RecordSpec& describe(const AssistantChatPage*) {
  using P = AssistantChatPage;
  static const auto spec = json::record<P>("AssistantChatPage", json::closed)
                               .api_module(kAssistantModule)
                               .field<&P::items>("items")
                               .field<&P::next_cursor>("next_cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const AssistantMessageSnapshot*) {
  using S = AssistantMessageSnapshot;
  static const auto spec = json::record<S>("AssistantMessageSnapshot", json::closed)
                               .api_module(kAssistantModule)
                               .field<&S::message_id>("message_id")
                               .field<&S::role>("role")
                               .field<&S::created_at>("created_at")
                               .field<&S::body_bytes>("body_bytes")
                               .field<&S::revision>("revision")
                               .field<&S::job_id>("job_id")
                               .field<&S::report_id>("report_id")
                               .field<&S::state>("state")
                               .field<&S::error>("error")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const AssistantMessagePage*) {
  using P = AssistantMessagePage;
  static const auto spec = json::record<P>("AssistantMessagePage", json::closed)
                               .api_module(kAssistantModule)
                               .field<&P::chat>("chat")
                               .field<&P::items>("items")
                               .field<&P::next_cursor>("next_cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const AssistantMessageText*) {
  using T = AssistantMessageText;
  static const auto spec = json::record<T>("AssistantMessageText", json::closed)
                               .api_module(kAssistantModule)
                               .field<&T::message>("message")
                               .field<&T::text>("text")
                               .field<&T::offset>("offset")
                               .field<&T::next_offset>("next_offset")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const AssistantMutationResult*) {
  using R = AssistantMutationResult;
  static const auto spec = json::record<R>("AssistantMutationResult", json::closed)
                               .api_module(kAssistantModule)
                               .field<&R::operation_id>("operation_id")
                               .field<&R::status>("status")
                               .field<&R::chat_id>("chat_id")
                               .field<&R::revision>("revision")
                               .build();
  return spec;
}

const json::UnitEnumSpec& describe(const AssistantVoiceDisposition*) {
  static const auto spec = json::unit_enum<AssistantVoiceDisposition>("AssistantVoiceDisposition", {"dictate", "send"})
                               .api_module(kAssistantModule);
  return spec;
}

const json::UnitEnumSpec& describe(const AssistantVoiceState*) {
  static const auto spec =
      json::unit_enum<AssistantVoiceState>("AssistantVoiceState",
                                           {"starting", "recording", "stopping", "waiting", "transcribing",
                                            "submitting", "completed", "cancelling", "cancelled", "failed",
                                            "interrupted"})
          .api_module(kAssistantModule);
  return spec;
}

const json::RecordSpec& describe(const AssistantVoiceStartRequest*) {
  using R = AssistantVoiceStartRequest;
  static const auto spec =
      json::record<R>("AssistantVoiceStartRequest", json::closed)
          .api_module(kAssistantModule)
          .describe_as("Voice input is retained separately from memos; sending it remains explicit.")
          .field<&R::chat_id>("chat_id", json::doc("Required for Dictate; optional for Send. A supplied chat also "
                                                   "requires its matching expected_revision."))
          .field<&R::expected_revision>("expected_revision",
                                        json::doc("Required whenever chat_id is supplied, for both Dictate and Send. "
                                                  "Read the chat's current revision."))
          .field<&R::disposition>("disposition", json::defaulted)
          .field<&R::include_current_document>("include_current_document", json::defaulted)
          .field<&R::context_capture>("context_capture", json::omit_none)
          .field<&R::idempotency_key>("idempotency_key")
          .build();
  return spec;
}

const json::RecordSpec& describe(const AssistantVoiceRequest*) {
  static const auto spec = json::record<AssistantVoiceRequest>("AssistantVoiceRequest", json::closed)
                               .api_module(kAssistantModule)
                               .field<&AssistantVoiceRequest::voice_id>("voice_id")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const AssistantVoiceListRequest*) {
  using R = AssistantVoiceListRequest;
  static const auto spec = json::record<R>("AssistantVoiceListRequest", json::closed)
                               .api_module(kAssistantModule)
                               .field<&R::chat_id>("chat_id")
                               .field<&R::limit>("limit", json::defaulted)
                               .field<&R::cursor>("cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const AssistantVoiceSnapshot*) {
  using S = AssistantVoiceSnapshot;
  static const auto spec = json::record<S>("AssistantVoiceSnapshot", json::closed)
                               .api_module(kAssistantModule)
                               .field<&S::voice_id>("voice_id")
                               .field<&S::chat_id>("chat_id")
                               .field<&S::disposition>("disposition")
                               .field<&S::job_id>("job_id")
                               .field<&S::revision>("revision")
                               .field<&S::state>("state")
                               .field<&S::started_at>("started_at")
                               .field<&S::processing_started_at>("processing_started_at", json::defaulted)
                               .field<&S::audio_duration_ms>("audio_duration_ms")
                               .field<&S::audio_rms>("audio_rms")
                               .field<&S::transcript_bytes>("transcript_bytes")
                               .field<&S::transcript_revision>("transcript_revision")
                               .field<&S::error>("error")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const AssistantVoicePage*) {
  using P = AssistantVoicePage;
  static const auto spec = json::record<P>("AssistantVoicePage", json::closed)
                               .api_module(kAssistantModule)
                               .field<&P::items>("items")
                               .field<&P::next_cursor>("next_cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const AssistantVoiceAcceptance*) {
  using A = AssistantVoiceAcceptance;
  static const auto spec = json::record<A>("AssistantVoiceAcceptance", json::closed)
                               .api_module(kAssistantModule)
                               .field<&A::operation_id>("operation_id")
                               .field<&A::status>("status")
                               .field<&A::voice_id>("voice_id")
                               .field<&A::chat_id>("chat_id")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const AssistantVoiceReadRequest*) {
  using R = AssistantVoiceReadRequest;
  static const auto spec =
      json::record<R>("AssistantVoiceReadRequest", json::closed)
          .api_module(kAssistantModule)
          .field<&R::voice_id>("voice_id")
          .field<&R::expected_revision>(
              "expected_revision", json::doc("Copy transcript_revision from assistant.voice_get, not its control revision."))
          .field<&R::offset>("offset", json::defaulted)
          .field<&R::length>("length")
          .build();
  return spec;
}

const json::RecordSpec& describe(const AssistantVoiceText*) {
  using T = AssistantVoiceText;
  static const auto spec = json::record<T>("AssistantVoiceText", json::closed)
                               .api_module(kAssistantModule)
                               .field<&T::voice>("voice")
                               .field<&T::text>("text")
                               .field<&T::offset>("offset")
                               .field<&T::next_offset>("next_offset")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const AssistantVoiceControlRequest*) {
  using R = AssistantVoiceControlRequest;
  static const auto spec = json::record<R>("AssistantVoiceControlRequest", json::closed)
                               .api_module(kAssistantModule)
                               .field<&R::voice_id>("voice_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const AssistantExportsRequest*) {
  using R = AssistantExportsRequest;
  static const auto spec = json::record<R>("AssistantExportsRequest", json::closed)
                               .api_module(kAssistantModule)
                               .field<&R::chat_id>("chat_id")
                               .field<&R::message_id>("message_id")
                               .field<&R::cursor>("cursor")
                               .field<&R::limit>("limit")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const AssistantExportReadRequest*) {
  using R = AssistantExportReadRequest;
  static const auto spec = json::record<R>("AssistantExportReadRequest", json::closed)
                               .api_module(kAssistantModule)
                               .field<&R::chat_id>("chat_id")
                               .field<&R::message_id>("message_id")
                               .field<&R::export_id>("export_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::offset>("offset", json::defaulted)
                               .field<&R::length>("length")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const AssistantExportReleaseRequest*) {
  using R = AssistantExportReleaseRequest;
  static const auto spec = json::record<R>("AssistantExportReleaseRequest", json::closed)
                               .api_module(kAssistantModule)
                               .field<&R::chat_id>("chat_id")
                               .field<&R::message_id>("message_id")
                               .field<&R::export_id>("export_id")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
