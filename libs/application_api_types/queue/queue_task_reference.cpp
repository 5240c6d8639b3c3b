#include "application_api_types/queue/queue_task_reference.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::RecordSpec& describe(const QueueTaskReference*) {
  static const auto spec = json::record<QueueTaskReference>("QueueTaskReference", json::closed)
                               .api_module("queue")
                               .field<&QueueTaskReference::task_id>("task_id")
                               .field<&QueueTaskReference::expected_revision>("expected_revision")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
