// The queue task reference, the mutation request and the control result through which processing runs are
// cancelled like every queue task.
#pragma once

#include <string>

#include "core/json/codec.h"

namespace quillet::application_api_types {

// A queue task and the control revision the caller observed. Closed.
struct QueueTaskReference {
  std::string task_id;
  std::string expected_revision;
  bool operator==(const QueueTaskReference&) const = default;
};
const core::json::RecordSpec& describe(const QueueTaskReference*);

// Closed.
struct QueueMutationRequest {
  QueueTaskReference task;
  std::string idempotency_key;
  bool operator==(const QueueMutationRequest&) const = default;
};
const core::json::RecordSpec& describe(const QueueMutationRequest*);

struct QueueControlResult {
  std::string operation_id;
  std::string status;
  std::string task_id;
  bool operator==(const QueueControlResult&) const = default;
};
const core::json::RecordSpec& describe(const QueueControlResult*);

}  // namespace quillet::application_api_types

#include <string_view>

#include "application_api_types/operation_descriptor.h"

namespace quillet::application_api_types {

// The descriptor of a cancel-like queue control: input QueueMutationRequest, output QueueControlResult, effect
// execute with both flags, no citation, no result resource kind, result kind queue_control.
OperationDescriptor queue_mutation_descriptor(std::string_view id, std::string_view description,
                                              std::string_view target);

}  // namespace quillet::application_api_types
