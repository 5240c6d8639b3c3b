// The requests and records of the processing operations: the list, start, status and text-read requests, the
// retained run as the status shows it, the list page, the acceptance of a start and one range of a run's text.
// Requests are closed; results admit members they do not declare.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "application_api_types/capture/processing_save_mode.h"
#include "application_api_types/options/processing_options.h"
#include "application_api_types/processing/processing_input.h"
#include "application_api_types/processing/processing_text.h"
#include "application_api_types/queue/queue_task_reference.h"
#include "application_api_types/shared/shared_records.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

enum class ProcessingPhase { Queued, Running, Paused, Completed, Failed, Cancelled, Interrupted };
const core::json::UnitEnumSpec& describe(const ProcessingPhase*);

// The descriptor of retained audio or video input.
struct ProcessingMediaSnapshot {
  std::string revision;
  std::string name;
  std::string mime_type;
  std::uint64_t byte_count = 0;
  std::string sha256;
  bool operator==(const ProcessingMediaSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const ProcessingMediaSnapshot*);

struct ProcessingListItem {
  std::string processing_id;
  std::optional<std::string> memo_id;
  std::optional<std::string> result_memo_id;
  std::optional<std::string> created_at;
  bool has_output = false;
  bool operator==(const ProcessingListItem&) const = default;
};
const core::json::RecordSpec& describe(const ProcessingListItem*);

struct ProcessingPage {
  std::vector<ProcessingListItem> items;
  std::optional<std::string> next_cursor;
  bool operator==(const ProcessingPage&) const = default;
};
const core::json::RecordSpec& describe(const ProcessingPage*);

// One retained run. Written with every member, null where empty, except `cancellation_reference`, which is left
// out when there is none.
struct ProcessingSnapshot {
  std::string processing_id;
  std::optional<std::string> memo_id;
  std::string revision;
  ProcessingPhase phase = ProcessingPhase::Queued;
  ProcessingOptions processing;
  std::optional<std::string> custom_action_text;
  std::optional<QueueTaskReference> queue_task;
  std::optional<QueueTaskReference> cancellation_reference;
  std::optional<ProcessingTextSnapshot> input_text;
  std::optional<ProcessingMediaSnapshot> input_media;
  std::optional<ProcessingTextSnapshot> output_text;
  std::optional<ProcessingTextSnapshot> original_text;
  bool output_applied = false;
  std::optional<std::string> error_message;
  bool operator==(const ProcessingSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const ProcessingSnapshot*);

struct ProcessingAcceptance {
  std::string operation_id;
  std::string status;
  std::string processing_id;
  std::optional<std::string> memo_id;
  bool operator==(const ProcessingAcceptance&) const = default;
};
const core::json::RecordSpec& describe(const ProcessingAcceptance*);

struct ProcessingListRequest {
  std::optional<std::string> memo_id;  // the original destination or the resulting memo
  core::json::Size limit = 50;         // its range is the operation's
  std::optional<std::string> cursor;
  bool operator==(const ProcessingListRequest&) const = default;
};
const core::json::RecordSpec& describe(const ProcessingListRequest*);

struct ProcessingStartRequest {
  std::optional<std::string> session_id;
  ProcessingInput input;
  std::optional<MemoPrecondition> destination;  // none: a new memo
  ProcessingOptions processing;
  std::optional<std::string> custom_action_text;
  ProcessingSaveMode save_mode = ProcessingSaveMode::ReviewDraft;
  std::string idempotency_key;
  bool operator==(const ProcessingStartRequest&) const = default;
};
const core::json::RecordSpec& describe(const ProcessingStartRequest*);

struct ProcessingRequest {
  std::string processing_id;
  bool operator==(const ProcessingRequest&) const = default;
};
const core::json::RecordSpec& describe(const ProcessingRequest*);

// A range of UTF-8 bytes of one text; no length leaves the range size to the operation.
struct ProcessingTextReadRequest {
  std::string processing_id;
  ProcessingTextPart part = ProcessingTextPart::Input;
  std::string expected_revision;
  std::uint64_t offset = 0;
  std::optional<core::json::Size> length;
  bool operator==(const ProcessingTextReadRequest&) const = default;
};
const core::json::RecordSpec& describe(const ProcessingTextReadRequest*);

}  // namespace quillet::application_api_types
