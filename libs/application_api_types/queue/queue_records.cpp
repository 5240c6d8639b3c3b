#include "application_api_types/queue/queue_records.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kQueueModule = "queue";
}

const json::RecordSpec& describe(const QueuePageRequest*) {
  static const auto spec = json::record<QueuePageRequest>("QueuePageRequest", json::closed)
                               .api_module(kQueueModule)
                               .field<&QueuePageRequest::limit>("limit", json::defaulted)
                               .field<&QueuePageRequest::cursor>("cursor")
                               .build();
  return spec;
}

const json::UnitEnumSpec& describe(const QueueTaskKind*) {
  static const auto spec =
      json::unit_enum<QueueTaskKind>("QueueTaskKind",
                                     {"recording", "audio_file", "subtitles", "text", "selection", "agent"})
          .api_module(kQueueModule);
  return spec;
}

const json::UnitEnumSpec& describe(const JobState*) {
  static const auto spec = json::unit_enum<JobState>("JobState", {"awaiting", "running", "paused", "cancelling",
                                                                  "completed", "failed", "interrupted", "cancelled",
                                                                  "unknown"})
                               .api_module("jobs");
  return spec;
}

const json::UnitEnumSpec& describe(const QueueResourceKind*) {
  static const auto spec =
      json::unit_enum<QueueResourceKind>("QueueResourceKind", {"speech", "language", "embedding"})
          .api_module(kQueueModule);
  return spec;
}

const json::RecordSpec& describe(const QueueTaskSnapshot*) {
  static const auto spec =
      json::record<QueueTaskSnapshot>("QueueTaskSnapshot", json::open)
          .api_module(kQueueModule)
          .field<&QueueTaskSnapshot::task_id>("task_id")
          .field<&QueueTaskSnapshot::revision>("revision")
          .field<&QueueTaskSnapshot::live_capture>("live_capture")
          .field<&QueueTaskSnapshot::kind>("kind")
          .field<&QueueTaskSnapshot::state>("state")
          .field<&QueueTaskSnapshot::created_at>("created_at")
          .field<&QueueTaskSnapshot::started_at>("started_at")
          .field<&QueueTaskSnapshot::position>("position")
          .field<&QueueTaskSnapshot::phase>("phase")
          .field<&QueueTaskSnapshot::pinned>("pinned")
          .field<&QueueTaskSnapshot::control_available>("control_available")
          .field<&QueueTaskSnapshot::has_worker>("has_worker")
          .field<&QueueTaskSnapshot::report_id>("report_id")
          .field<&QueueTaskSnapshot::assistant_chat_id>("assistant_chat_id")
          .field<&QueueTaskSnapshot::assistant_voice_id>("assistant_voice_id")
          .field<&QueueTaskSnapshot::resources>("resources")
          .field<&QueueTaskSnapshot::text_preview>(
              "text_preview", json::doc("The same abbreviated list-row preview as the native scheduler."))
          .build();
  return spec;
}

const json::RecordSpec& describe(const QueuePage*) {
  static const auto spec = json::record<QueuePage>("QueuePage", json::open)
                               .api_module(kQueueModule)
                               .field<&QueuePage::items>("items")
                               .field<&QueuePage::next_cursor>("next_cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const QueueTaskRequest*) {
  static const auto spec = json::record<QueueTaskRequest>("QueueTaskRequest", json::closed)
                               .api_module(kQueueModule)
                               .field<&QueueTaskRequest::task_id>("task_id")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const QueueMutationRequest*) {
  static const auto spec = json::record<QueueMutationRequest>("QueueMutationRequest", json::closed)
                               .api_module(kQueueModule)
                               .field<&QueueMutationRequest::task>("task")
                               .field<&QueueMutationRequest::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const QueuePinRequest*) {
  static const auto spec = json::record<QueuePinRequest>("QueuePinRequest", json::closed)
                               .api_module(kQueueModule)
                               .field<&QueuePinRequest::task>("task")
                               .field<&QueuePinRequest::pinned>("pinned")
                               .field<&QueuePinRequest::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const QueueRunNowRequest*) {
  static const auto spec =
      json::record<QueueRunNowRequest>("QueueRunNowRequest", json::closed)
          .api_module(kQueueModule)
          .field<&QueueRunNowRequest::task>("task")
          .field<&QueueRunNowRequest::victim>(
              "victim", json::doc("Explicitly authorize suspension of this exact observed execution.\nApplied "
                                  "changes stay; the victim retains its queue place/checkpoint."))
          .field<&QueueRunNowRequest::idempotency_key>("idempotency_key")
          .build();
  return spec;
}

const json::RecordSpec& describe(const QueueControlResult*) {
  static const auto spec =
      json::record<QueueControlResult>("QueueControlResult", json::open)
          .api_module(kQueueModule)
          .field<&QueueControlResult::operation_id>("operation_id")
          .field<&QueueControlResult::status>(
              "status", json::doc("Acceptance is durable; reread the queue for the actual runtime outcome."))
          .field<&QueueControlResult::task_id>("task_id")
          .build();
  return spec;
}

}  // namespace quillet::application_api_types
