#include <gtest/gtest.h>

#include "application_api_types/contract.h"
#include "application_api_types/descriptor_cases.h"
#include "application_api_types/normaliser_cases.h"
#include "application_api_types/resources/model_slots.h"
#include "application_api_types/resources/resource_operations.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

using test_support::expect_normaliser_cases;

json::Json parsed_schema(const char* text) { return *json::parse(text); }

// The kind and the count of an add request, and the request's own shape.
TEST(ResourceRequests, AddRequest) {
  constexpr const char* kSpeechTwo = R"({"count":2,"idempotency_key":"k","kind":"speech"})";
  expect_normaliser_cases(
      &normalise_request<ModelSlotsAddRequest>,
      {
          {kSpeechTwo, kSpeechTwo},
          {R"(["speech",2,"k"])", kSpeechTwo},
          {R"({"kind":{"speech":null},"count":2,"idempotency_key":"k"})", kSpeechTwo},
          {R"({"kind":"embedding","count":4294967295,"idempotency_key":""})",
           R"({"count":4294967295,"idempotency_key":"","kind":"embedding"})"},
          {R"({"kind":"language","count":1,"idempotency_key":"k"})",
           R"({"count":1,"idempotency_key":"k","kind":"language"})"},
          {R"(["speech",2])", nullptr, "invalid length 2, expected struct ModelSlotsAddRequest with 3 elements"},
          {R"(["speech",2,"k",1])", nullptr, "invalid length 4, expected fewer elements in array"},
          {R"({"kind":"speech","count":0,"idempotency_key":"k"})", nullptr, "count must be at least 1", "count"},
          {R"({"kind":"speech","count":4294967296,"idempotency_key":"k"})", nullptr,
           "invalid value: integer `4294967296`, expected u32", "count"},
          {R"({"kind":"speech","count":-1,"idempotency_key":"k"})", nullptr,
           "invalid value: integer `-1`, expected u32", "count"},
          {R"({"kind":"speech","count":1.5,"idempotency_key":"k"})", nullptr,
           "invalid type: floating point `1.5`, expected u32", "count"},
          {R"({"kind":"speech","count":"2","idempotency_key":"k"})", nullptr,
           R"(invalid type: string "2", expected u32)", "count"},
          {R"({"kind":"speech","count":2,"idempotency_key":"k","pinned":true})", nullptr,
           "unknown field `pinned`, expected one of `kind`, `count`, `idempotency_key`", "pinned"},
          {R"({"kind":"gpu","count":2,"idempotency_key":"k"})", nullptr,
           "unknown variant `gpu`, expected one of `speech`, `language`, `embedding`", "kind"},
          {R"({"kind":"Speech","count":2,"idempotency_key":"k"})", nullptr,
           "unknown variant `Speech`, expected one of `speech`, `language`, `embedding`", "kind"},
          {R"({"kind":{"speech":true},"count":2,"idempotency_key":"k"})", nullptr,
           "invalid type: boolean `true`, expected unit", "kind.speech"},
          {R"({"kind":{},"count":2,"idempotency_key":"k"})", nullptr,
           "invalid value: map, expected map with a single key", "kind"},
          {R"({"kind":{"speech":null,"language":null},"count":2,"idempotency_key":"k"})", nullptr,
           "invalid value: map, expected map with a single key", "kind"},
          {R"({"kind":5,"count":2,"idempotency_key":"k"})", nullptr,
           "invalid type: integer `5`, expected string or map", "kind"},
          {"{}", nullptr, "missing field `kind`"},
          {"null", nullptr, "invalid type: null, expected struct ModelSlotsAddRequest"},
      });
}

// The slot references and holders of a remove request.
TEST(ResourceRequests, RemoveRequest) {
  constexpr const char* kOneSlot =
      R"({"holders":[{"expected_revision":"r","task_id":"t"}],"idempotency_key":"k",)"
      R"("slots":[{"expected_revision":"slot:s:0","slot_id":"s"}]})";
  expect_normaliser_cases(
      &normalise_request<ModelSlotsRemoveRequest>,
      {
          {R"({"slots":[],"holders":[],"idempotency_key":"k"})", R"({"holders":[],"idempotency_key":"k","slots":[]})"},
          {R"({"slots":[{"slot_id":"s","expected_revision":"slot:s:0"}],"holders":[["t","r"]],"idempotency_key":"k"})",
           kOneSlot},
          {R"([[["s","slot:s:0"]],[{"task_id":"t","expected_revision":"r"}],"k"])", kOneSlot},
          {R"({"slots":[{"slot_id":5,"expected_revision":"r"}],"holders":[],"idempotency_key":"k"})", nullptr,
           "invalid type: integer `5`, expected a string", "slots[0].slot_id"},
          {R"({"slots":[["s","r"],{"expected_revision":"r"}],"holders":[],"idempotency_key":"k"})", nullptr,
           "missing field `slot_id`", "slots[1]"},
          {R"({"slots":[{}],"holders":[],"idempotency_key":"k"})", nullptr, "missing field `slot_id`", "slots[0]"},
          {R"({"slots":[{"slot_id":"s","expected_revision":"r","index":0}],"holders":[],"idempotency_key":"k"})",
           nullptr, "unknown field `index`, expected `slot_id` or `expected_revision`", "slots[0].index"},
          // Members are read in byte order: `index` comes before the bad `slot_id`, `task_id` after it.
          {R"({"slots":[{"slot_id":5,"expected_revision":"r","index":0}],"holders":[],"idempotency_key":"k"})",
           nullptr, "unknown field `index`, expected `slot_id` or `expected_revision`", "slots[0].index"},
          {R"({"slots":[{"slot_id":5,"expected_revision":"r","task_id":"t"}],"holders":[],"idempotency_key":"k"})",
           nullptr, "invalid type: integer `5`, expected a string", "slots[0].slot_id"},
          {R"({"slots":[["s"]],"holders":[],"idempotency_key":"k"})", nullptr,
           "invalid length 1, expected struct ModelSlotReference with 2 elements", "slots[0]"},
          {R"({"slots":[["s","r","x"]],"holders":[],"idempotency_key":"k"})", nullptr,
           "invalid length 3, expected fewer elements in array", "slots[0]"},
          {R"({"slots":["s"],"holders":[],"idempotency_key":"k"})", nullptr,
           R"(invalid type: string "s", expected struct ModelSlotReference)", "slots[0]"},
          {R"({"slots":{},"holders":[],"idempotency_key":"k"})", nullptr, "invalid type: map, expected a sequence",
           "slots"},
          {R"({"slots":[],"holders":[["t","r"],["u"]],"idempotency_key":"k"})", nullptr,
           "invalid length 1, expected struct QueueTaskReference with 2 elements", "holders[1]"},
          {R"({"slots":[],"holders":[],"idempotency_key":"k","all":true})", nullptr,
           "unknown field `all`, expected one of `slots`, `holders`, `idempotency_key`", "all"},
          {R"([[],[]])", nullptr, "invalid length 2, expected struct ModelSlotsRemoveRequest with 3 elements"},
      });
}

TEST(ResourceOperations, DescriptorsInOrderWithTheirFlags) {
  const std::vector<OperationDescriptor> ops = build_resource_operations();
  test_support::expect_descriptor_cases(
      ops, {
               {"resources.list", "model_resources", Effect::Read, ResultKind::ModelResources, ResourceKind::ModelSlot,
                MemoCitationEffect::None, false, false, 0, "QueuePageRequest", "ModelResourcesPage"},
               {"resources.add_slots", "model_resources", Effect::Execute, ResultKind::ModelResourceAcceptance,
                std::nullopt, MemoCitationEffect::None, false, true, 0, "ModelSlotsAddRequest",
                "ModelResourceAcceptance"},
               {"resources.remove_slots", "model_slot", Effect::Execute, ResultKind::ModelResourceAcceptance,
                std::nullopt, MemoCitationEffect::None, true, true, 2, "ModelSlotsRemoveRequest",
                "ModelResourceAcceptance"},
               {"resources.operation", "model_resource_operation", Effect::Read, ResultKind::ModelResourceOperation,
                std::nullopt, MemoCitationEffect::None, false, false, 0, "OperationRequest",
                "ModelResourceOperation"},
           });
  const std::vector<ResourcePrecondition>& remove = ops[2].preconditions;
  ASSERT_EQ(remove.size(), 2u);
  EXPECT_EQ(remove[0], (ResourcePrecondition{ResourceKind::ModelSlot, "/slots/*/slot_id", "/slots/*/expected_revision",
                                             RevisionRole::Current, std::nullopt}));
  EXPECT_EQ(remove[1], (ResourcePrecondition{ResourceKind::QueueTask, "/holders/*/task_id",
                                             "/holders/*/expected_revision", RevisionRole::Current, std::nullopt}));
}

TEST(ResourceOperations, Schemas) {
  const std::vector<OperationDescriptor> ops = build_resource_operations();
  const json::Json& page = ops[0].output_schema;
  EXPECT_EQ(page["title"], "ModelResourcesPage");
  EXPECT_EQ(page["required"], json::Json::array({"items"}));
  EXPECT_EQ(page["properties"]["ram_total_bytes"],
            parsed_schema(R"({"format":"uint64","minimum":0,"type":["integer","null"]})"));
  const json::Json& slot = page["$defs"]["ModelSlotSnapshot"];
  EXPECT_FALSE(slot.contains("additionalProperties"));
  EXPECT_EQ(slot["required"], json::Json::array({"slot_id", "revision", "kind", "index", "loaded", "loading",
                                                 "in_flight", "retiring", "control_available"}));
  EXPECT_EQ(slot["properties"]["call_holder"],
            parsed_schema(R"({"anyOf":[{"$ref":"#/$defs/QueueTaskReference"},{"type":"null"}]})"));
  EXPECT_EQ(slot["properties"]["unavailable_reason"], parsed_schema(R"({"type":["string","null"]})"));
  EXPECT_EQ(slot["properties"]["index"], parsed_schema(R"({"format":"uint","minimum":0,"type":"integer"})"));

  const json::Json& add = ops[1].input_schema;
  EXPECT_EQ(add["additionalProperties"], false);
  EXPECT_EQ(add["required"], json::Json::array({"kind", "count", "idempotency_key"}));
  EXPECT_EQ(add["properties"]["count"], parsed_schema(R"({"format":"uint32","minimum":1,"type":"integer"})"));
  EXPECT_EQ(add["properties"]["kind"], parsed_schema(R"({"$ref":"#/$defs/QueueResourceKind"})"));

  const json::Json& remove = ops[2].input_schema;
  EXPECT_EQ(remove["properties"]["slots"],
            parsed_schema(R"({"items":{"$ref":"#/$defs/ModelSlotReference"},"type":"array"})"));
  EXPECT_EQ(remove["properties"]["holders"],
            parsed_schema(R"({"description":"Complete union of both call and claim owners from resources.list.",)"
                          R"("items":{"$ref":"#/$defs/QueueTaskReference"},"type":"array"})"));
  EXPECT_EQ(remove["$defs"]["ModelSlotReference"]["required"], json::Json::array({"slot_id", "expected_revision"}));
  EXPECT_EQ(remove["$defs"]["ModelSlotReference"]["additionalProperties"], false);

  EXPECT_EQ(ops[1].output_schema["$defs"]["ModelResourceAction"],
            parsed_schema(R"({"enum":["add_slots","remove_slots"],"type":"string"})"));
  const json::Json& operation = ops[3].output_schema;
  EXPECT_EQ(operation["required"], json::Json::array({"operation_id", "operation", "state", "requested", "finished",
                                                      "affected_slots"}));
  EXPECT_EQ(operation["$defs"]["ModelResourceOperationState"]["enum"],
            json::Json::array({"accepted", "running", "completed", "partial", "failed", "interrupted"}));
  EXPECT_EQ(operation["properties"]["finished"]["description"],
            "Actual completed allocations/removals; never inferred from a new pool.");
}

TEST(ModelSlots, ControlFollowsTheFirstReason) {
  const SlotHolding nobody = SlotHolding::nobody();
  const SlotHolding outside = SlotHolding::outside_queue();
  const SlotHolding task = SlotHolding::queue_task({"t", "r"}, false, true);
  const SlotHolding capture = SlotHolding::queue_task({"c", "r"}, true, true);
  const SlotHolding releasing = SlotHolding::queue_task({"u", "r"}, false, false);
  struct Case {
    const char* name;
    SlotHolding call;
    SlotHolding claim;
    bool retiring;
    std::optional<std::string> reason;
  };
  const Case cases[] = {
      {"free", nobody, nobody, false, std::nullopt},
      {"held by tasks that can be controlled", task, task, false, std::nullopt},
      {"free and retiring", nobody, nobody, true, "retiring"},
      {"retiring, claimed outside the queue", nobody, outside, true, "protected_work"},
      {"call outside the queue", outside, nobody, false, "protected_work"},
      {"live capture before releasing work", capture, releasing, false, "live_capture"},
      {"releasing work before retiring", nobody, releasing, true, "releasing_work"},
      {"outside before live capture", capture, outside, false, "protected_work"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelSlotSnapshot slot;
    slot.retiring = c.retiring;
    set_slot_control(slot, c.call, c.claim);
    EXPECT_EQ(slot.unavailable_reason, c.reason);
    EXPECT_EQ(slot.control_available, !c.reason.has_value());
    const auto expected_holder = [](const SlotHolding& h) {
      return h.by == SlotHolding::By::QueueTask ? std::optional(h.task) : std::nullopt;
    };
    EXPECT_EQ(slot.call_holder, expected_holder(c.call));
    EXPECT_EQ(slot.claim_holder, expected_holder(c.claim));
    const json::Json written = json::to_value(slot);
    EXPECT_EQ(written.size(), 12u);
  }
}

TEST(ModelSlots, RecordsRoundTrip) {
  ModelSlotSnapshot slot{"s", "slot:s:3", QueueResourceKind::Embedding, 2, true, true, true, true,
                         QueueTaskReference{"a", "b"}, QueueTaskReference{"c", "d"}, false, "retiring"};
  test_support::expect_round_trip(slot);
  test_support::expect_round_trip(ModelResourcesPage{{slot}, "n", 7, 3});
  test_support::expect_round_trip(ModelSlotsAddRequest{QueueResourceKind::Language, {7}, "k"});
  test_support::expect_round_trip(ModelSlotsRemoveRequest{{{"s", "r"}}, {{"t", "u"}}, "k"});
  test_support::expect_round_trip(ModelResourceAcceptance{ModelResourceAction::RemoveSlots, "op", "accepted"});
  test_support::expect_round_trip(
      ModelResourceOperation{"op", "add", ModelResourceOperationState::Failed, 3, 1, {"s"}, "why"});
  test_support::expect_names_round_trip<ModelResourceAction>();
  test_support::expect_names_round_trip<ModelResourceOperationState>();
  // A snapshot with a member it does not declare still reads.
  json::Json wider = json::to_value(slot);
  wider["model"] = "x";
  EXPECT_TRUE(json::decode_value<ModelSlotSnapshot>(wider).has_value());
  const json::Json empty_operation = json::to_value(ModelResourceOperation{});
  EXPECT_TRUE(empty_operation["failure"].is_null());
}

}  // namespace
}  // namespace quillet::application_api_types
