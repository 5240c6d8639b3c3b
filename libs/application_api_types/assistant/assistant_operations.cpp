#include "application_api_types/assistant/assistant_operations.h"

#include "application_api_types/assistant/assistant_chats.h"
#include "application_api_types/assistant/assistant_exports.h"
#include "application_api_types/assistant/assistant_voice.h"
#include "application_api_types/contract.h"
#include "application_api_types/core_types/page_request.h"
#include "application_api_types/exports/export_jobs.h"
#include "application_api_types/jobs/job_submission.h"

namespace quillet::application_api_types {

namespace {

OperationSpec assistant_spec(std::string_view id, std::string_view description, Effect effect, ResultKind kind,
                             std::optional<ResourceKind> resource, bool requires_revision, bool requires_idempotency) {
  return OperationSpec{id,       description, "assistant", effect, kind, resource, MemoCitationEffect::None,
                       requires_revision, requires_idempotency};
}

constexpr std::optional<ResourceKind> kChat = ResourceKind::AssistantChat;

}  // namespace

OperationDescriptor assistant_voice_control_operation(std::string_view id, std::string_view description) {
  return describe_operation(
      assistant_spec(id, description, Effect::Execute, ResultKind::AssistantVoiceMutation, kChat, true, true),
      request_contract<AssistantVoiceControlRequest>(), result_contract<AssistantVoiceAcceptance>());
}

std::vector<OperationDescriptor> build_assistant_operations() {
  constexpr std::string_view kExports =
      "List private binary results owned by an observed assistant reply. Their normal source/view checks still "
      "apply. Read through assistant.export_get; these artifacts expire on release or app restart.";
  constexpr std::string_view kExportGet =
      "Read an assistant reply's binary result through the normal verified export ranges. Chat/message ownership "
      "is checked before delegating to that reply's export owner; unrelated clients' artifacts are never exposed. "
      "Use export_id and expected_revision from that reply's assistant.exports item.export; the reader returns "
      "file identity under /export. Reply-owned files use this reader, not exports.get.";
  constexpr std::string_view kExportRelease =
      "Release only this assistant reply's private binary result after download. Does not delete the chat, its "
      "report or any memo. Release only after all requested ranges succeed. For a single-range read and release in "
      "one decision, use flow and bind this export_id to the successful assistant.export_get result "
      "/export/export_id. An independent batch still releases the file when its sibling read fails.";
  constexpr std::string_view kVoiceList =
      "List retained voice input identities for a chat, including interrupted or active input after reconnect; "
      "omit chat_id for all inputs. Read completed text with assistant.voice_read. Inputs are removed with their "
      "chat.";
  constexpr std::string_view kVoiceStart =
      "Start microphone input using the active speech provider and shared capture ownership. Dictate requires "
      "chat_id and retains editable text; Send submits recognized text once and can omit the chat. Whenever chat_id "
      "is supplied, its matching expected_revision is required for either disposition. No memo is required. Poll "
      "assistant.voice_get; stop explicitly or cancel. Replay the same key after uncertain delivery.";
  constexpr std::string_view kVoiceGet =
      "Read voice input lifecycle, control revision and transcript identity. An interrupted recording is never "
      "silently restarted.";
  constexpr std::string_view kVoiceRead =
      "Read completed voice input: copy assistant.voice_get.transcript_revision into expected_revision; its "
      "revision is for recording controls. Continue UTF-8 next_offset until null. Dictate requires a separate "
      "assistant.send; Send exposes its accepted job_id.";
  constexpr std::string_view kVoiceStop =
      "Stop this observed microphone input and begin transcription. Returns acceptance; poll assistant.voice_get. "
      "Never stops a different capture.";
  constexpr std::string_view kVoiceCancel =
      "Cancel only this observed voice input, including waiting or running speech recognition. Returns acceptance; "
      "poll assistant.voice_get. Does not cancel another task.";
  constexpr std::string_view kList =
      "List saved assistant chats with snapshot-bound continuation. All chats are visible to the assistant and "
      "paired clients; Settings and Trash remain excluded.";
  constexpr std::string_view kGet =
      "Read assistant chat identity, revision and turn count. Use assistant.messages and assistant.read for "
      "complete conversation content.";
  constexpr std::string_view kMessages =
      "List conversation message metadata, report/job identities and execution state. Use assistant.read for "
      "complete versioned text in UTF-8 pages.";
  constexpr std::string_view kRead =
      "Read exact conversation message text at its observed revision. Continue next_offset until null. Does not "
      "start inference or save the editor.";
  constexpr std::string_view kCreate =
      "Create a persistent assistant chat. Replay the same idempotency key to recover its identity.";
  constexpr std::string_view kSend =
      "Atomically retain a user message, its assistant turn and one durable agent job. Uses the active agent "
      "execution provider, the shared application catalogue and normal job cancellation. Optional current document "
      "context is captured without saving. One unfinished turn per chat; poll jobs.get and read "
      "assistant.messages/read. Retrying the same key never duplicates a turn.";
  constexpr std::string_view kDelete =
      "Delete an observed chat, its voice inputs and owned finished agent reports. Read any needed voice transcript "
      "before deletion: removed voice IDs cannot be read or continued. Stop unfinished agent jobs first using "
      "jobs.cancel; deletion never starts or replays inference. Uses an atomic receipt.";

  std::vector<OperationDescriptor> d;
  d.reserve(16);
  d.push_back(describe_operation(
      assistant_spec("assistant.exports", kExports, Effect::Read, ResultKind::ExportJobPage, std::nullopt, false,
                     false),
      request_contract<AssistantExportsRequest>(), result_contract<ExportJobPage>()));
  d.push_back(describe_operation(
      assistant_spec("assistant.export_get", kExportGet, Effect::Read, ResultKind::ExportRead, std::nullopt, true,
                     false),
      request_contract<AssistantExportReadRequest>(), result_contract<ExportReadResult>()));
  d.push_back(describe_operation(assistant_spec("assistant.export_release", kExportRelease, Effect::Read,
                                                ResultKind::ExportRelease, std::nullopt, false, false),
                                 request_contract<AssistantExportReleaseRequest>(),
                                 result_contract<ExportReleaseResult>()));
  d.push_back(describe_operation(
      assistant_spec("assistant.voice_list", kVoiceList, Effect::Read, ResultKind::AssistantVoices, kChat, false,
                     false),
      request_contract<AssistantVoiceListRequest>(), result_contract<AssistantVoicePage>()));
  d.push_back(describe_operation(assistant_spec("assistant.voice_start", kVoiceStart, Effect::Execute,
                                                ResultKind::AssistantVoiceMutation, kChat, true, true),
                                 request_contract<AssistantVoiceStartRequest>(),
                                 result_contract<AssistantVoiceAcceptance>()));
  d.push_back(describe_operation(
      assistant_spec("assistant.voice_get", kVoiceGet, Effect::Read, ResultKind::AssistantVoice, kChat, true, false),
      request_contract<AssistantVoiceRequest>(), result_contract<AssistantVoiceSnapshot>()));
  d.push_back(describe_operation(assistant_spec("assistant.voice_read", kVoiceRead, Effect::Read,
                                                ResultKind::AssistantVoiceText, kChat, true, false),
                                 request_contract<AssistantVoiceReadRequest>(), result_contract<AssistantVoiceText>()));
  d.push_back(assistant_voice_control_operation("assistant.voice_stop", kVoiceStop));
  d.push_back(assistant_voice_control_operation("assistant.voice_cancel", kVoiceCancel));
  d.push_back(describe_operation(
      assistant_spec("assistant.list", kList, Effect::Read, ResultKind::AssistantChats, kChat, false, false),
      request_contract<PageRequest>(), result_contract<AssistantChatPage>()));
  d.push_back(describe_operation(
      assistant_spec("assistant.get", kGet, Effect::Read, ResultKind::AssistantChat, kChat, false, false),
      request_contract<AssistantChatRequest>(), result_contract<AssistantChatSnapshot>()));
  d.push_back(describe_operation(
      assistant_spec("assistant.messages", kMessages, Effect::Read, ResultKind::AssistantMessages, kChat, false,
                     false),
      request_contract<AssistantMessagesRequest>(), result_contract<AssistantMessagePage>()));
  d.push_back(describe_operation(
      assistant_spec("assistant.read", kRead, Effect::Read, ResultKind::AssistantText, kChat, true, false),
      request_contract<AssistantReadRequest>(), result_contract<AssistantMessageText>()));
  d.push_back(describe_operation(
      assistant_spec("assistant.create", kCreate, Effect::Write, ResultKind::AssistantMutation, kChat, false, true),
      request_contract<AssistantCreateRequest>(), result_contract<AssistantMutationResult>()));
  d.push_back(describe_operation(
      assistant_spec("assistant.send", kSend, Effect::Execute, ResultKind::JobSubmission, std::nullopt, true, true),
      request_contract<AssistantSendRequest>(), result_contract<JobSubmissionResult>()));
  d.push_back(describe_operation(
      assistant_spec("assistant.delete", kDelete, Effect::Write, ResultKind::AssistantMutation, kChat, true, true),
      request_contract<AssistantDeleteRequest>(), result_contract<AssistantMutationResult>()));
  return d;
}

}  // namespace quillet::application_api_types
