#include "application_api_types/resources/resource_operations.h"

#include "application_api_types/contract.h"
#include "application_api_types/self_description.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kResourceOperationsModule = "resources";
}

const json::RecordSpec& describe(const ModelResourcesPage*) {
  static const auto spec = json::record<ModelResourcesPage>("ModelResourcesPage", json::open)
                               .api_module(kResourceOperationsModule)
                               .field<&ModelResourcesPage::items>("items")
                               .field<&ModelResourcesPage::next_cursor>("next_cursor")
                               .field<&ModelResourcesPage::ram_total_bytes>("ram_total_bytes")
                               .field<&ModelResourcesPage::ram_available_bytes>("ram_available_bytes")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ModelSlotsAddRequest*) {
  static const auto spec = json::record<ModelSlotsAddRequest>("ModelSlotsAddRequest", json::closed)
                               .api_module(kResourceOperationsModule)
                               .field<&ModelSlotsAddRequest::kind>("kind")
                               .field<&ModelSlotsAddRequest::count>("count")
                               .field<&ModelSlotsAddRequest::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ModelSlotsRemoveRequest*) {
  static const auto spec =
      json::record<ModelSlotsRemoveRequest>("ModelSlotsRemoveRequest", json::closed)
          .api_module(kResourceOperationsModule)
          .field<&ModelSlotsRemoveRequest::slots>("slots")
          .field<&ModelSlotsRemoveRequest::holders>(
              "holders", json::doc("Complete union of both call and claim owners from resources.list."))
          .field<&ModelSlotsRemoveRequest::idempotency_key>("idempotency_key")
          .build();
  return spec;
}

const json::RecordSpec& describe(const ModelResourceAcceptance*) {
  static const auto spec = json::record<ModelResourceAcceptance>("ModelResourceAcceptance", json::open)
                               .api_module(kResourceOperationsModule)
                               .field<&ModelResourceAcceptance::action>("action")
                               .field<&ModelResourceAcceptance::operation_id>("operation_id")
                               .field<&ModelResourceAcceptance::status>("status")
                               .build();
  return spec;
}

const json::UnitEnumSpec& describe(const ModelResourceOperationState*) {
  static const auto spec =
      json::unit_enum<ModelResourceOperationState>(
          "ModelResourceOperationState", {"accepted", "running", "completed", "partial", "failed", "interrupted"})
          .api_module(kResourceOperationsModule);
  return spec;
}

const json::RecordSpec& describe(const ModelResourceOperation*) {
  static const auto spec =
      json::record<ModelResourceOperation>("ModelResourceOperation", json::open)
          .api_module(kResourceOperationsModule)
          .field<&ModelResourceOperation::operation_id>("operation_id")
          .field<&ModelResourceOperation::operation>("operation")
          .field<&ModelResourceOperation::state>("state")
          .field<&ModelResourceOperation::requested>("requested")
          .field<&ModelResourceOperation::finished>(
              "finished", json::doc("Actual completed allocations/removals; never inferred from a new pool."))
          .field<&ModelResourceOperation::affected_slots>("affected_slots")
          .field<&ModelResourceOperation::failure>("failure")
          .build();
  return spec;
}

std::vector<OperationDescriptor> build_resource_operations() {
  constexpr std::string_view kListDescription =
      "Read live model slot incarnations, ownership revisions and physical memory. Pages visit the complete pool. "
      "Both allowed call and claim owners are explicit. Settings-owned work is protected and its "
      "identity/configuration is withheld; model paths and global Settings are never returned.";
  constexpr std::string_view kAddDescription =
      "Add compute slots for speech (ASR), language (LLM) or embedding tasks within the native pool's "
      "user-selected limits and physical admission. Models load one at a time with live resource checks; partial "
      "allocation is reported by resources.operation. Acceptance is durable and returned before loading. Retrying "
      "returns the original acceptance; restart never repeats an incomplete allocation. Does not change Settings "
      "or install models.";
  constexpr std::string_view kRemoveDescription =
      "Remove the exact observed slot set. Bind every slot incarnation/revision and the complete union of its "
      "allowed call/claim owners. Validate the whole set before effects. Affected tasks retain their "
      "place/checkpoint; saved work stays. Stop live microphone capture first. Settings-owned work cannot be "
      "interrupted. Retiring resources remain accounted for until calls/loads unwind. Retry never removes "
      "replacement slots.";
  constexpr std::string_view kOperationDescription =
      "Read allocation/removal progress using the exact operation_id returned by resources.add_slots or "
      "resources.remove_slots. IDs from queue, job or document operations are invalid here. Use resources.list "
      "for current capacity. Interrupted work after restart is never relaunched.";
  const auto spec = [](std::string_view id, std::string_view description, std::string_view target, Effect effect,
                       ResultKind kind, bool requires_revision, bool requires_idempotency) {
    return OperationSpec{id,
                         description,
                         target,
                         effect,
                         kind,
                         kind == ResultKind::ModelResources ? std::optional(ResourceKind::ModelSlot) : std::nullopt,
                         MemoCitationEffect::None,
                         requires_revision,
                         requires_idempotency};
  };
  std::vector<OperationDescriptor> descriptors;
  descriptors.reserve(4);
  descriptors.push_back(describe_operation(
      spec("resources.list", kListDescription, "model_resources", Effect::Read, ResultKind::ModelResources, false,
           false),
      request_contract<QueuePageRequest>(), result_contract<ModelResourcesPage>()));
  descriptors.push_back(describe_operation(spec("resources.add_slots", kAddDescription, "model_resources",
                                                Effect::Execute, ResultKind::ModelResourceAcceptance, false, true),
                                           request_contract<ModelSlotsAddRequest>(),
                                           result_contract<ModelResourceAcceptance>()));
  descriptors.push_back(describe_operation(spec("resources.remove_slots", kRemoveDescription, "model_slot",
                                                Effect::Execute, ResultKind::ModelResourceAcceptance, true, true),
                                           request_contract<ModelSlotsRemoveRequest>(),
                                           result_contract<ModelResourceAcceptance>()));
  descriptors.push_back(describe_operation(spec("resources.operation", kOperationDescription,
                                                "model_resource_operation", Effect::Read,
                                                ResultKind::ModelResourceOperation, false, false),
                                           request_contract<OperationRequest>(),
                                           result_contract<ModelResourceOperation>()));
  return descriptors;
}

}  // namespace quillet::application_api_types
