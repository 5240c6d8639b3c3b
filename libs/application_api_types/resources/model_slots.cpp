#include "application_api_types/resources/model_slots.h"

#include <nlohmann/json.hpp>

#include "core/json/decoder.h"

namespace quillet::core::json {

bool Codec<application_api_types::SlotCount>::decode(Decoder& d, application_api_types::SlotCount& out) {
  if (!Codec<std::uint32_t>::decode(d, out.value)) return false;
  if (out.value == 0) return d.fail("count must be at least 1");
  return true;
}

void Codec<application_api_types::SlotCount>::schema(SchemaContext& ctx, Json& out) {
  Codec<std::uint32_t>::schema(ctx, out);
  out["minimum"] = 1;
}

}  // namespace quillet::core::json

namespace quillet::application_api_types {

namespace json = core::json;

namespace {

constexpr std::string_view kResourcesModule = "resources";

std::optional<QueueTaskReference> holder_reference(const SlotHolding& holding) {
  if (holding.by != SlotHolding::By::QueueTask) return std::nullopt;
  return holding.task;
}

bool held_by_task_where(const SlotHolding& call, const SlotHolding& claim, bool (*test)(const SlotHolding&)) {
  return (call.by == SlotHolding::By::QueueTask && test(call)) ||
         (claim.by == SlotHolding::By::QueueTask && test(claim));
}

std::optional<std::string> slot_unavailable_reason(const SlotHolding& call, const SlotHolding& claim, bool retiring) {
  if (call.by == SlotHolding::By::OutsideQueue || claim.by == SlotHolding::By::OutsideQueue) return "protected_work";
  if (held_by_task_where(call, claim, [](const SlotHolding& h) { return h.live_capture; })) return "live_capture";
  if (held_by_task_where(call, claim, [](const SlotHolding& h) { return !h.task_control_available; }))
    return "releasing_work";
  if (retiring) return "retiring";
  return std::nullopt;
}

}  // namespace

void set_slot_control(ModelSlotSnapshot& slot, const SlotHolding& call, const SlotHolding& claim) {
  slot.call_holder = holder_reference(call);
  slot.claim_holder = holder_reference(claim);
  slot.unavailable_reason = slot_unavailable_reason(call, claim, slot.retiring);
  slot.control_available = !slot.unavailable_reason.has_value();
}

const json::RecordSpec& describe(const ModelSlotSnapshot*) {
  static const auto spec = json::record<ModelSlotSnapshot>("ModelSlotSnapshot", json::open)
                               .api_module(kResourcesModule)
                               .field<&ModelSlotSnapshot::slot_id>("slot_id")
                               .field<&ModelSlotSnapshot::revision>("revision")
                               .field<&ModelSlotSnapshot::kind>("kind")
                               .field<&ModelSlotSnapshot::index>("index")
                               .field<&ModelSlotSnapshot::loaded>("loaded")
                               .field<&ModelSlotSnapshot::loading>("loading")
                               .field<&ModelSlotSnapshot::in_flight>("in_flight")
                               .field<&ModelSlotSnapshot::retiring>("retiring")
                               .field<&ModelSlotSnapshot::call_holder>("call_holder")
                               .field<&ModelSlotSnapshot::claim_holder>("claim_holder")
                               .field<&ModelSlotSnapshot::control_available>("control_available")
                               .field<&ModelSlotSnapshot::unavailable_reason>("unavailable_reason")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ModelSlotReference*) {
  static const auto spec = json::record<ModelSlotReference>("ModelSlotReference", json::closed)
                               .api_module(kResourcesModule)
                               .field<&ModelSlotReference::slot_id>("slot_id")
                               .field<&ModelSlotReference::expected_revision>("expected_revision")
                               .build();
  return spec;
}

const json::UnitEnumSpec& describe(const ModelResourceAction*) {
  static const auto spec =
      json::unit_enum<ModelResourceAction>("ModelResourceAction", {"add_slots", "remove_slots"})
          .api_module(kResourcesModule);
  return spec;
}

}  // namespace quillet::application_api_types
