// The JSON forms of the queue requests that address one task: object and array forms, refusals with exact
// messages and paths.
#include <gtest/gtest.h>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/queue/queue_records.h"
#include "application_api_types/queue/queue_task_reference.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

using test_support::decode_case;
using test_support::expect_refusals;

TEST(QueueRequestCodec, AcceptedForms) {
  EXPECT_EQ(decode_case<QueueTaskRequest>(R"({"task_id":"t"})").task_id, "t");
  EXPECT_EQ(decode_case<QueueTaskRequest>(R"(["t"])").task_id, "t");
  EXPECT_EQ(decode_case<QueueTaskReference>(R"({"expected_revision":"7","task_id":"t"})"),
            (QueueTaskReference{"t", "7"}));
  const QueueMutationRequest expected{{"t", "7"}, "k"};
  EXPECT_EQ(
      decode_case<QueueMutationRequest>(R"({"task":{"task_id":"t","expected_revision":"7"},"idempotency_key":"k"})"),
      expected);
  EXPECT_EQ(decode_case<QueueMutationRequest>(R"([["t","7"],"k"])"), expected);
}

TEST(QueueRequestCodec, RefusedForms) {
  expect_refusals<QueueTaskRequest>({
      {R"({"task_id":"t","all":true})", "unknown field `all`, expected `task_id`", "all"},
      {R"({})", "missing field `task_id`", "."},
      {R"([])", "invalid length 0, expected struct QueueTaskRequest with 1 element", "."},
      {R"(["t","u"])", "invalid length 2, expected fewer elements in array", "."},
      {R"("t")", "invalid type: string \"t\", expected struct QueueTaskRequest", "."},
  });
  expect_refusals<QueueTaskReference>({
      {R"(["t"])", "invalid length 1, expected struct QueueTaskReference with 2 elements", "."},
      {R"({"task_id":"t","expected_revision":"7","x":1})",
       "unknown field `x`, expected `task_id` or `expected_revision`", "x"},
      {R"(1)", "invalid type: integer `1`, expected struct QueueTaskReference", "."},
  });
  expect_refusals<QueueMutationRequest>({
      {R"({"task":{"task_id":"t","expected_revision":7},"idempotency_key":"k"})",
       "invalid type: integer `7`, expected a string", "task.expected_revision"},
      {R"({"idempotency_key":"k"})", "missing field `task`", "."},
      {R"({"task":{"task_id":"t"},"idempotency_key":"k"})", "missing field `expected_revision`", "task"},
      {R"({"task":["t","7"]})", "missing field `idempotency_key`", "."},
      {R"({"task":["t","7"],"idempotency_key":"k","all":true})",
       "unknown field `all`, expected `task` or `idempotency_key`", "all"},
      {R"([["t","7"]])", "invalid length 1, expected struct QueueMutationRequest with 2 elements", "."},
      {R"([["t","7"],"k",1])", "invalid length 3, expected fewer elements in array", "."},
      {R"(null)", "invalid type: null, expected struct QueueMutationRequest", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
