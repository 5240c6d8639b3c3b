// The records of single model compute slots as the resources operations show and name them, the number of slots
// an add request asks for, and the rule that tells whether a slot can be acted on now.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "application_api_types/queue/queue_records.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// One slot as resources.list reports it. The slot pool fills the identity and the flags; set_slot_control fills
// the holders and whether the slot can be acted on.
struct ModelSlotSnapshot {
  std::string slot_id;   // never reused: a replacement slot has a new id
  std::string revision;  // "slot:<slot_id>:<version>"; compared only for equality
  QueueResourceKind kind = QueueResourceKind::Speech;
  core::json::Size index;  // within the pool of its kind
  bool loaded = false;
  bool loading = false;
  bool in_flight = false;  // a model call runs on the slot now
  bool retiring = false;   // being removed; stays until its calls and loads have ended
  std::optional<QueueTaskReference> call_holder;
  std::optional<QueueTaskReference> claim_holder;
  bool control_available = false;
  std::optional<std::string> unavailable_reason;  // none exactly when control is available
  bool operator==(const ModelSlotSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const ModelSlotSnapshot*);

// One slot named by its id and the revision the caller observed.
struct ModelSlotReference {
  std::string slot_id;
  std::string expected_revision;
  bool operator==(const ModelSlotReference&) const = default;
};
const core::json::RecordSpec& describe(const ModelSlotReference*);

// Which resource action an acceptance answers.
enum class ModelResourceAction { AddSlots, RemoveSlots };
const core::json::UnitEnumSpec& describe(const ModelResourceAction*);

// How many slots an add request asks for: an unsigned 32-bit integer of at least 1. Zero is refused with
// "count must be at least 1".
struct SlotCount {
  std::uint32_t value = 1;
  bool operator==(const SlotCount&) const = default;
};

// Who holds a slot's call or its claim, as the resources service finds it among the sessions.
struct SlotHolding {
  enum class By { Nobody, OutsideQueue, QueueTask };
  By by = By::Nobody;
  // For a queue task: the task with its current revision, and its live-capture and control flags.
  QueueTaskReference task;
  bool live_capture = false;
  bool task_control_available = true;

  static SlotHolding nobody() { return SlotHolding{}; }
  static SlotHolding outside_queue() {
    SlotHolding h;
    h.by = By::OutsideQueue;
    return h;
  }
  static SlotHolding queue_task(QueueTaskReference task, bool live_capture, bool control_available) {
    SlotHolding h;
    h.by = By::QueueTask;
    h.task = std::move(task);
    h.live_capture = live_capture;
    h.task_control_available = control_available;
    return h;
  }
};

// Sets the holders of `slot` from its call and claim holdings (a holder outside the queue is written as none),
// and whether it can be acted on: the first reason of "protected_work" (a holder outside the queue),
// "live_capture" (a holding task captures live), "releasing_work" (a holding task cannot be controlled now) and
// "retiring" (the slot retires), or available when none applies. Reads `slot.retiring`.
void set_slot_control(ModelSlotSnapshot& slot, const SlotHolding& call, const SlotHolding& claim);

}  // namespace quillet::application_api_types

namespace quillet::core::json {

template <>
struct Codec<application_api_types::SlotCount> {
  static bool decode(Decoder& d, application_api_types::SlotCount& out);
  static void to_value(const application_api_types::SlotCount& v, Json& out) {
    Codec<std::uint32_t>::to_value(v.value, out);
  }
  static void write(const application_api_types::SlotCount& v, TextWriter& w) {
    Codec<std::uint32_t>::write(v.value, w);
  }
  static void schema(SchemaContext& ctx, Json& out);
};

}  // namespace quillet::core::json
