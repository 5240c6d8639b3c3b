// The resources domain of the catalogue: reading the pool of model compute slots and asking it to add or remove
// slots. Adding and removing are accepted at once, carried out in the background, and read back by operation id.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "application_api_types/operation_descriptor.h"
#include "application_api_types/queue/queue_records.h"
#include "application_api_types/resources/model_slots.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// The result of resources.list.
struct ModelResourcesPage {
  std::vector<ModelSlotSnapshot> items;
  std::optional<std::string> next_cursor;
  std::optional<std::uint64_t> ram_total_bytes;
  std::optional<std::uint64_t> ram_available_bytes;
  bool operator==(const ModelResourcesPage&) const = default;
};
const core::json::RecordSpec& describe(const ModelResourcesPage*);

// resources.add_slots
struct ModelSlotsAddRequest {
  QueueResourceKind kind = QueueResourceKind::Speech;
  SlotCount count;
  std::string idempotency_key;
  bool operator==(const ModelSlotsAddRequest&) const = default;
};
const core::json::RecordSpec& describe(const ModelSlotsAddRequest*);

// resources.remove_slots: the exact observed slot set and every task that holds a call or a claim on it. Empty
// lists read; whether they are acceptable is the resources service's decision.
struct ModelSlotsRemoveRequest {
  std::vector<ModelSlotReference> slots;
  std::vector<QueueTaskReference> holders;
  std::string idempotency_key;
  bool operator==(const ModelSlotsRemoveRequest&) const = default;
};
const core::json::RecordSpec& describe(const ModelSlotsRemoveRequest*);

// The acceptance of an add or remove action, returned before the action runs.
struct ModelResourceAcceptance {
  ModelResourceAction action = ModelResourceAction::AddSlots;
  std::string operation_id;  // what resources.operation reads the action by
  std::string status;
  bool operator==(const ModelResourceAcceptance&) const = default;
};
const core::json::RecordSpec& describe(const ModelResourceAcceptance*);

// Where an accepted resource action stands. An interrupted action is not started again after a restart.
enum class ModelResourceOperationState { Accepted, Running, Completed, Partial, Failed, Interrupted };
const core::json::UnitEnumSpec& describe(const ModelResourceOperationState*);

// The result of resources.operation. `finished` counts the action's own completed work, never the pool's size.
struct ModelResourceOperation {
  std::string operation_id;
  std::string operation;
  ModelResourceOperationState state = ModelResourceOperationState::Accepted;
  core::json::Size requested;
  core::json::Size finished;
  std::vector<std::string> affected_slots;
  std::optional<std::string> failure;
  bool operator==(const ModelResourceOperation&) const = default;
};
const core::json::RecordSpec& describe(const ModelResourceOperation*);

// The descriptors of resources.list, resources.add_slots, resources.remove_slots and resources.operation, in
// this order.
std::vector<OperationDescriptor> build_resource_operations();

}  // namespace quillet::application_api_types
