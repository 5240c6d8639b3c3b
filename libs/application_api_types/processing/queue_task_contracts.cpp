#include "application_api_types/processing/queue_task_contracts.h"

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

const json::RecordSpec& describe(const QueueMutationRequest*) {
  static const auto spec = json::record<QueueMutationRequest>("QueueMutationRequest", json::closed)
                               .api_module("queue")
                               .field<&QueueMutationRequest::task>("task")
                               .field<&QueueMutationRequest::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const QueueControlResult*) {
  static const auto spec =
      json::record<QueueControlResult>("QueueControlResult", json::open)
          .api_module("queue")
          .field<&QueueControlResult::operation_id>("operation_id")
          .field<&QueueControlResult::status>(
              "status", json::doc("Acceptance is durable; reread the queue for the actual runtime outcome."))
          .field<&QueueControlResult::task_id>("task_id")
          .build();
  return spec;
}

}  // namespace quillet::application_api_types

#include "application_api_types/contract.h"

namespace quillet::application_api_types {

OperationDescriptor queue_mutation_descriptor(std::string_view id, std::string_view description,
                                              std::string_view target) {
  return describe_operation(OperationSpec{id, description, target, Effect::Execute, ResultKind::QueueControl,
                                          std::nullopt, MemoCitationEffect::None, true, true},
                            request_contract<QueueMutationRequest>(), result_contract<QueueControlResult>());
}

}  // namespace quillet::application_api_types
