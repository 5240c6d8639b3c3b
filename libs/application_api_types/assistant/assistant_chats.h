// Assistant chats and their messages as the assistant operations read, create, send to and delete them, and
// the reference to a captured request context that a message or a voice input may carry. Every record is
// closed. Revisions, timestamps and cursors are opaque texts; ranges count UTF-8 bytes and the operations that
// serve them choose their bounds.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "application_api_types/shared/shared_records.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// A frozen capture of the document or selection shown when a request was invoked; `unavailable` says that
// nothing could be captured, and is written only when true.
struct InvocationContextRef {
  std::string view_id;
  std::string capture_id;
  bool unavailable = false;
  bool operator==(const InvocationContextRef&) const = default;
};
const core::json::RecordSpec& describe(const InvocationContextRef*);

// assistant.get.
struct AssistantChatRequest {
  std::string chat_id;
  bool operator==(const AssistantChatRequest&) const = default;
};
const core::json::RecordSpec& describe(const AssistantChatRequest*);

// assistant.messages; false lists the oldest message first.
struct AssistantMessagesRequest {
  std::string chat_id;
  bool newest_first = false;
  core::json::Size limit = 50;
  std::optional<std::string> cursor;
  bool operator==(const AssistantMessagesRequest&) const = default;
};
const core::json::RecordSpec& describe(const AssistantMessagesRequest*);

// assistant.read: a range of one message's text at the message revision the caller listed.
struct AssistantReadRequest {
  std::string chat_id;
  std::string message_id;
  std::string expected_revision;
  core::json::Size offset = 0;
  std::optional<core::json::Size> length;
  bool operator==(const AssistantReadRequest&) const = default;
};
const core::json::RecordSpec& describe(const AssistantReadRequest*);

// assistant.create.
struct AssistantCreateRequest {
  std::string title;
  std::string idempotency_key;
  bool operator==(const AssistantCreateRequest&) const = default;
};
const core::json::RecordSpec& describe(const AssistantCreateRequest*);

// assistant.send: a user turn and the agent job that answers it. `context_capture` is left out of the canonical
// form when none; `context_voice_id` is written as null.
struct AssistantSendRequest {
  std::string chat_id;
  std::string expected_revision;
  std::string text;
  bool include_current_document = false;
  std::optional<std::string> context_voice_id;
  std::optional<InvocationContextRef> context_capture;
  std::string idempotency_key;
  bool operator==(const AssistantSendRequest&) const = default;
};
const core::json::RecordSpec& describe(const AssistantSendRequest*);

// assistant.delete.
struct AssistantDeleteRequest {
  std::string chat_id;
  std::string expected_revision;
  std::string idempotency_key;
  bool operator==(const AssistantDeleteRequest&) const = default;
};
const core::json::RecordSpec& describe(const AssistantDeleteRequest*);

// One chat; writers pass `revision` back as `expected_revision`.
struct AssistantChatSnapshot {
  std::string chat_id;
  std::string revision;
  std::string title;
  std::string created_at;
  std::string updated_at;
  core::json::Size turn_count;
  std::optional<std::string> unread_report_id;
  bool operator==(const AssistantChatSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const AssistantChatSnapshot*);

struct AssistantChatPage {
  std::vector<AssistantChatSnapshot> items;
  std::optional<std::string> next_cursor;
  bool operator==(const AssistantChatPage&) const = default;
};
const core::json::RecordSpec& describe(const AssistantChatPage*);

// One message's metadata; its text is read in ranges through assistant.read. `job_id`, `report_id` and `state`
// belong to an assistant turn, `error` to a failed one.
struct AssistantMessageSnapshot {
  std::string message_id;
  std::string role;
  std::string created_at;
  core::json::Size body_bytes;
  std::string revision;
  std::optional<std::string> job_id;
  std::optional<std::string> report_id;
  std::optional<ReportStatus> state;
  std::optional<std::string> error;
  bool operator==(const AssistantMessageSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const AssistantMessageSnapshot*);

struct AssistantMessagePage {
  AssistantChatSnapshot chat;
  std::vector<AssistantMessageSnapshot> items;
  std::optional<std::string> next_cursor;
  bool operator==(const AssistantMessagePage&) const = default;
};
const core::json::RecordSpec& describe(const AssistantMessagePage*);

// A range of a message's text; `next_offset` is none when the range reaches the end.
struct AssistantMessageText {
  AssistantMessageSnapshot message;
  std::string text;
  core::json::Size offset;
  std::optional<core::json::Size> next_offset;
  bool operator==(const AssistantMessageText&) const = default;
};
const core::json::RecordSpec& describe(const AssistantMessageText*);

// The answer of assistant.create and assistant.delete; `revision` is the chat's after the change, where known.
struct AssistantMutationResult {
  std::string operation_id;
  std::string status;
  std::string chat_id;
  std::optional<std::string> revision;
  bool operator==(const AssistantMutationResult&) const = default;
};
const core::json::RecordSpec& describe(const AssistantMutationResult*);

}  // namespace quillet::application_api_types
