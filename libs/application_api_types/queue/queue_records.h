// The records of the live task queue as the application API shows it, and the requests that read and control
// one task. Requests and task references are closed records; the snapshots and results admit members they do
// not declare. The queue handler fills the snapshots and answers the controls; these types only fix the shape.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "application_api_types/queue/queue_task_reference.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// A page request of a paged list: the queue's tasks, or the model slots. Any unsigned limit reads; the
// operation that takes it checks the range and the cursor.
struct QueuePageRequest {
  core::json::Size limit = 50;
  std::optional<std::string> cursor;  // null or absent: the first page
  bool operator==(const QueuePageRequest&) const = default;
};
const core::json::RecordSpec& describe(const QueuePageRequest*);

enum class QueueTaskKind { Recording, AudioFile, Subtitles, Text, Selection, Agent };
const core::json::UnitEnumSpec& describe(const QueueTaskKind*);

// The state of a queue task or a job. A queue task is only ever awaiting, running or paused.
enum class JobState { Awaiting, Running, Paused, Cancelling, Completed, Failed, Interrupted, Cancelled, Unknown };
const core::json::UnitEnumSpec& describe(const JobState*);

// The kind of model a task needs or a slot serves.
enum class QueueResourceKind { Speech, Language, Embedding };
const core::json::UnitEnumSpec& describe(const QueueResourceKind*);

// One queue task as queue.get and queue.list report it.
struct QueueTaskSnapshot {
  std::string task_id;
  std::string revision;  // opaque; changes whenever the observed task changes
  bool live_capture = false;
  QueueTaskKind kind = QueueTaskKind::Recording;
  JobState state = JobState::Awaiting;
  std::string created_at;
  std::optional<std::string> started_at;
  core::json::Size position;
  std::optional<std::string> phase;
  bool pinned = false;
  bool control_available = false;
  bool has_worker = false;
  std::optional<std::string> report_id;
  std::optional<std::string> assistant_chat_id;
  std::optional<std::string> assistant_voice_id;
  std::vector<QueueResourceKind> resources;
  std::optional<std::string> text_preview;
  bool operator==(const QueueTaskSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const QueueTaskSnapshot*);

// The result of queue.list.
struct QueuePage {
  std::vector<QueueTaskSnapshot> items;
  std::optional<std::string> next_cursor;
  bool operator==(const QueuePage&) const = default;
};
const core::json::RecordSpec& describe(const QueuePage*);

// queue.get
struct QueueTaskRequest {
  std::string task_id;
  bool operator==(const QueueTaskRequest&) const = default;
};
const core::json::RecordSpec& describe(const QueueTaskRequest*);

// queue.cancel, queue.pause and queue.resume. The key makes a retry return the original acceptance.
struct QueueMutationRequest {
  QueueTaskReference task;
  std::string idempotency_key;
  bool operator==(const QueueMutationRequest&) const = default;
};
const core::json::RecordSpec& describe(const QueueMutationRequest*);

// queue.set_pinned
struct QueuePinRequest {
  QueueTaskReference task;
  bool pinned = false;
  std::string idempotency_key;
  bool operator==(const QueuePinRequest&) const = default;
};
const core::json::RecordSpec& describe(const QueuePinRequest*);

// queue.run_now: run the waiting `task`; without `victim` no running work is suspended for it.
struct QueueRunNowRequest {
  QueueTaskReference task;
  std::optional<QueueTaskReference> victim;
  std::string idempotency_key;
  bool operator==(const QueueRunNowRequest&) const = default;
};
const core::json::RecordSpec& describe(const QueueRunNowRequest*);

// The acceptance every queue control returns; the effect is observed by reading the queue again.
struct QueueControlResult {
  std::string operation_id;
  std::string status;
  std::string task_id;
  bool operator==(const QueueControlResult&) const = default;
};
const core::json::RecordSpec& describe(const QueueControlResult*);

}  // namespace quillet::application_api_types
