#include <gtest/gtest.h>

#include "application_api_types/contract.h"
#include "application_api_types/descriptor_cases.h"
#include "application_api_types/normaliser_cases.h"
#include "application_api_types/queue/queue_operations.h"
#include "application_api_types/queue/queue_records.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

using test_support::expect_normaliser_cases;

json::Json parsed(const char* text) { return *json::parse(text); }

TEST(QueueRequests, PageRequest) {
  expect_normaliser_cases(
      &normalise_request<QueuePageRequest>,
      {
          {"{}", R"({"cursor":null,"limit":50})"},
          {R"({"cursor":null})", R"({"cursor":null,"limit":50})"},
          {R"({"limit":0})", R"({"cursor":null,"limit":0})"},
          {R"({"limit":1000,"cursor":"c"})", R"({"cursor":"c","limit":1000})"},
          {"[10,null]", R"({"cursor":null,"limit":10})"},
          {R"({"limit":10,"page":2})", nullptr, "unknown field `page`, expected `limit` or `cursor`", "page"},
          {R"({"limit":-1})", nullptr, "invalid value: integer `-1`, expected usize", "limit"},
          {R"({"limit":2.5})", nullptr, "invalid type: floating point `2.5`, expected usize", "limit"},
          {R"({"limit":null})", nullptr, "invalid type: null, expected usize", "limit"},
          {R"({"limit":"5"})", nullptr, R"(invalid type: string "5", expected usize)", "limit"},
          {"[10]", nullptr, "invalid length 1, expected struct QueuePageRequest with 2 elements"},
          {"[]", nullptr, "invalid length 1, expected struct QueuePageRequest with 2 elements"},
          {"[10,null,1]", nullptr, "invalid length 3, expected fewer elements in array"},
          {"null", nullptr, "invalid type: null, expected struct QueuePageRequest"},
      });
}

TEST(QueueRequests, TaskRequest) {
  expect_normaliser_cases(&normalise_request<QueueTaskRequest>,
                          {
                              {R"({"task_id":"t"})", R"({"task_id":"t"})"},
                              {R"({"task_id":""})", R"({"task_id":""})"},
                              {R"(["t"])", R"({"task_id":"t"})"},
                              {R"({"task_id":"t","state":"running"})", nullptr,
                               "unknown field `state`, expected `task_id`", "state"},
                              {"{}", nullptr, "missing field `task_id`"},
                              {"[]", nullptr, "invalid length 0, expected struct QueueTaskRequest with 1 element"},
                              {R"(["t","u"])", nullptr, "invalid length 2, expected fewer elements in array"},
                          });
}

// The task reference is read the same inside every control; the mutation request shows its rules.
TEST(QueueRequests, MutationRequestAndTaskReference) {
  constexpr const char* kCanonical = R"({"idempotency_key":"k","task":{"expected_revision":"r","task_id":"t"}})";
  expect_normaliser_cases(
      &normalise_request<QueueMutationRequest>,
      {
          {R"({"task":{"task_id":"t","expected_revision":"r"},"idempotency_key":"k"})", kCanonical},
          {R"({"task":["t","r"],"idempotency_key":"k"})", kCanonical},
          {R"([["t","r"],"k"])", kCanonical},
          {R"({"task":{"task_id":"","expected_revision":""},"idempotency_key":""})",
           R"({"idempotency_key":"","task":{"expected_revision":"","task_id":""}})"},
          {R"({"task":{"task_id":"t"},"idempotency_key":"k"})", nullptr, "missing field `expected_revision`", "task"},
          {R"({"task":{},"idempotency_key":"k"})", nullptr, "missing field `task_id`", "task"},
          {R"({"task":{"task_id":5,"expected_revision":"r"},"idempotency_key":"k"})", nullptr,
           "invalid type: integer `5`, expected a string", "task.task_id"},
          {R"({"task":{"task_id":"t","expected_revision":null},"idempotency_key":"k"})", nullptr,
           "invalid type: null, expected a string", "task.expected_revision"},
          {R"({"task":{"task_id":"t","expected_revision":"r","extra":1},"idempotency_key":"k"})", nullptr,
           "unknown field `extra`, expected `task_id` or `expected_revision`", "task.extra"},
          {R"({"task":["t"],"idempotency_key":"k"})", nullptr,
           "invalid length 1, expected struct QueueTaskReference with 2 elements", "task"},
          {R"({"task":["t","r","x"],"idempotency_key":"k"})", nullptr,
           "invalid length 3, expected fewer elements in array", "task"},
          {R"({"task":"t","idempotency_key":"k"})", nullptr,
           R"(invalid type: string "t", expected struct QueueTaskReference)", "task"},
          {R"({"task":["t","r"],"key":"k"})", nullptr, "unknown field `key`, expected `task` or `idempotency_key`",
           "key"},
          {R"({"task":["t","r"]})", nullptr, "missing field `idempotency_key`"},
          {R"([["t","r"]])", nullptr, "invalid length 1, expected struct QueueMutationRequest with 2 elements"},
      });
}

TEST(QueueRequests, PinRequest) {
  expect_normaliser_cases(
      &normalise_request<QueuePinRequest>,
      {
          {R"({"task":["t","r"],"pinned":true,"idempotency_key":"k"})",
           R"({"idempotency_key":"k","pinned":true,"task":{"expected_revision":"r","task_id":"t"}})"},
          {R"([["t","r"],false,"k"])",
           R"({"idempotency_key":"k","pinned":false,"task":{"expected_revision":"r","task_id":"t"}})"},
          {R"({"task":["t","r"],"pinned":"true","idempotency_key":"k"})", nullptr,
           R"(invalid type: string "true", expected a boolean)", "pinned"},
          {R"({"task":["t","r"],"idempotency_key":"k"})", nullptr, "missing field `pinned`"},
          {R"({"task":["t","r"],"pinned":true,"idempotency_key":"k","priority":1})", nullptr,
           "unknown field `priority`, expected one of `task`, `pinned`, `idempotency_key`", "priority"},
          {R"([["t","r"],true])", nullptr, "invalid length 2, expected struct QueuePinRequest with 3 elements"},
      });
}

TEST(QueueRequests, RunNowRequest) {
  constexpr const char* kWithoutVictim =
      R"({"idempotency_key":"k","task":{"expected_revision":"r","task_id":"t"},"victim":null})";
  expect_normaliser_cases(
      &normalise_request<QueueRunNowRequest>,
      {
          {R"({"task":["t","r"],"idempotency_key":"k"})", kWithoutVictim},
          {R"({"task":["t","r"],"victim":null,"idempotency_key":"k"})", kWithoutVictim},
          {R"([["t","r"],null,"k"])", kWithoutVictim},
          {R"({"task":["t","r"],"victim":["v","w"],"idempotency_key":"k"})",
           R"({"idempotency_key":"k","task":{"expected_revision":"r","task_id":"t"},)"
           R"("victim":{"expected_revision":"w","task_id":"v"}})"},
          {R"({"task":["t","r"],"victim":{"task_id":"v","expected_revision":"w","extra":1},"idempotency_key":"k"})",
           nullptr, "unknown field `extra`, expected `task_id` or `expected_revision`", "victim.extra"},
          {R"({"task":["t","r"],"victim":{"task_id":"v"},"idempotency_key":"k"})", nullptr,
           "missing field `expected_revision`", "victim"},
          {R"([["t","r"]])", nullptr, "invalid length 1, expected struct QueueRunNowRequest with 3 elements"},
          {R"([["t","r"],"k"])", nullptr, R"(invalid type: string "k", expected struct QueueTaskReference)", "[1]"},
          {R"({"task":["t","r"],"victim":null,"idempotency_key":"k","force":true})", nullptr,
           "unknown field `force`, expected one of `task`, `victim`, `idempotency_key`", "force"},
      });
}

TEST(QueueOperations, DescriptorsInOrderWithTheirFlags) {
  const std::vector<OperationDescriptor> ops = build_queue_operations();
  const auto control = [](const char* id, const char* input, std::size_t preconditions) {
    return test_support::DescriptorCase{id,    "queue_task", Effect::Execute, ResultKind::QueueControl,
                                        std::nullopt, MemoCitationEffect::None, true, true, preconditions, input,
                                        "QueueControlResult"};
  };
  test_support::expect_descriptor_cases(
      ops, {
               {"queue.list", "queue", Effect::Read, ResultKind::QueuePage, ResourceKind::QueueTask,
                MemoCitationEffect::None, false, false, 0, "QueuePageRequest", "QueuePage"},
               {"queue.get", "queue_task", Effect::Read, ResultKind::QueueTask, ResourceKind::QueueTask,
                MemoCitationEffect::None, false, false, 0, "QueueTaskRequest", "QueueTaskSnapshot"},
               control("queue.cancel", "QueueMutationRequest", 1),
               control("queue.pause", "QueueMutationRequest", 1),
               control("queue.resume", "QueueMutationRequest", 1),
               control("queue.set_pinned", "QueuePinRequest", 1),
               control("queue.run_now", "QueueRunNowRequest", 2),
           });
  for (std::size_t i = 2; i < ops.size(); ++i) {
    SCOPED_TRACE(ops[i].id);
    EXPECT_EQ(ops[i].preconditions[0], (ResourcePrecondition{ResourceKind::QueueTask, "/task/task_id",
                                                              "/task/expected_revision", RevisionRole::Current,
                                                              std::nullopt}));
    EXPECT_EQ(ops[i].output_schema["required"], json::Json::array({"operation_id", "status", "task_id"}));
    EXPECT_FALSE(ops[i].output_schema.contains("additionalProperties"));
  }
  EXPECT_EQ(ops[6].preconditions[1].id_path, "/victim/task_id");
  EXPECT_EQ(ops[6].preconditions[1].revision_path, "/victim/expected_revision");

  const OperationDescriptor cancel = queue_mutation_descriptor("processing.cancel", "Cancel.", "processing");
  EXPECT_EQ(cancel.target, "processing");
  EXPECT_EQ(cancel.input_schema, ops[2].input_schema);
  EXPECT_EQ(cancel.preconditions, ops[2].preconditions);
}

TEST(QueueOperations, Schemas) {
  const std::vector<OperationDescriptor> ops = build_queue_operations();
  EXPECT_EQ(ops[0].input_schema, parsed(R"({"$schema":"https://json-schema.org/draft/2020-12/schema",)"
                                        R"("additionalProperties":false,"properties":{"cursor":)"
                                        R"({"type":["string","null"]},"limit":{"default":50,"format":"uint",)"
                                        R"("minimum":0,"type":"integer"}},"title":"QueuePageRequest",)"
                                        R"("type":"object"})"));

  const json::Json& page = ops[0].output_schema;
  EXPECT_EQ(page["title"], "QueuePage");
  EXPECT_EQ(page["required"], json::Json::array({"items"}));
  EXPECT_FALSE(page.contains("additionalProperties"));
  EXPECT_EQ(page["properties"]["items"], parsed(R"({"items":{"$ref":"#/$defs/QueueTaskSnapshot"},"type":"array"})"));
  EXPECT_EQ(page["properties"]["next_cursor"], parsed(R"({"type":["string","null"]})"));

  const json::Json& task = ops[1].output_schema;
  EXPECT_EQ(task["title"], "QueueTaskSnapshot");
  EXPECT_FALSE(task.contains("additionalProperties"));
  EXPECT_EQ(task["required"],
            json::Json::array({"task_id", "revision", "live_capture", "kind", "state", "created_at", "position",
                               "pinned", "control_available", "has_worker", "resources"}));
  EXPECT_EQ(task["properties"].size(), 17u);
  EXPECT_EQ(task["$defs"], parsed(R"({"JobState":{"enum":["awaiting","running","paused","cancelling","completed",)"
                                  R"("failed","interrupted","cancelled","unknown"],"type":"string"},)"
                                  R"("QueueResourceKind":{"enum":["speech","language","embedding"],"type":"string"},)"
                                  R"("QueueTaskKind":{"enum":["recording","audio_file","subtitles","text",)"
                                  R"("selection","agent"],"type":"string"}})"));
  EXPECT_EQ(task["properties"]["resources"],
            parsed(R"({"items":{"$ref":"#/$defs/QueueResourceKind"},"type":"array"})"));
  EXPECT_EQ(task["properties"]["text_preview"],
            parsed(R"({"description":"The same abbreviated list-row preview as the native scheduler.",)"
                   R"("type":["string","null"]})"));
  EXPECT_EQ(task["properties"]["position"], parsed(R"({"format":"uint","minimum":0,"type":"integer"})"));

  const json::Json& run_now = ops[6].input_schema;
  EXPECT_EQ(run_now["title"], "QueueRunNowRequest");
  EXPECT_EQ(run_now["required"], json::Json::array({"task", "idempotency_key"}));
  EXPECT_EQ(run_now["properties"]["victim"]["anyOf"],
            parsed(R"([{"$ref":"#/$defs/QueueTaskReference"},{"type":"null"}])"));
  EXPECT_EQ(run_now["properties"]["victim"]["description"],
            "Explicitly authorize suspension of this exact observed execution.\nApplied changes stay; the victim "
            "retains its queue place/checkpoint.");
  EXPECT_EQ(run_now["$defs"]["QueueTaskReference"],
            parsed(R"({"additionalProperties":false,"properties":{"expected_revision":{"type":"string"},)"
                   R"("task_id":{"type":"string"}},"required":["task_id","expected_revision"],"type":"object"})"));
  EXPECT_EQ(ops[5].input_schema["required"], json::Json::array({"task", "pinned", "idempotency_key"}));
  EXPECT_EQ(ops[1].input_schema["required"], json::Json::array({"task_id"}));
}

TEST(QueueRecords, WrittenWithEveryMember) {
  QueueTaskSnapshot sample{"t",  "r",  true, QueueTaskKind::Agent, JobState::Paused, "c", "s", 3, "loading",
                           true, true, true, "rep", "chat", "voice", {QueueResourceKind::Language}, "preview"};
  test_support::expect_round_trip(sample);
  test_support::expect_round_trip(QueuePage{{sample}, "next"});
  test_support::expect_round_trip(QueueRunNowRequest{{"t", "r"}, QueueTaskReference{"v", "w"}, "k"});
  test_support::expect_round_trip(QueuePinRequest{{"t", "r"}, true, "k"});
  test_support::expect_round_trip(QueueControlResult{"op", "accepted", "t"});
  test_support::expect_names_round_trip<QueueTaskKind>();
  test_support::expect_names_round_trip<JobState>();
  test_support::expect_names_round_trip<QueueResourceKind>();

  const json::Json bare = json::to_value(QueueTaskSnapshot{});
  EXPECT_EQ(bare.size(), 17u);
  EXPECT_TRUE(bare["started_at"].is_null());
  EXPECT_TRUE(bare["text_preview"].is_null());
  // A snapshot with a member it does not declare still reads.
  json::Json wider = bare;
  wider["extra"] = 1;
  EXPECT_TRUE(json::decode_value<QueueTaskSnapshot>(wider).has_value());
}

}  // namespace
}  // namespace quillet::application_api_types
