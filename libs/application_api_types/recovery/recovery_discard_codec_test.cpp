#include <gtest/gtest.h>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/recovery/recovery.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

TEST(RecoveryDiscardCodec, RequestReadsBothFormsAndRefusesOtherKeys) {
  const RecoveryDiscardRequest from_object = test_support::decode_case<RecoveryDiscardRequest>(
      R"({"idempotency_key":"k","memo_id":"m","recovery_id":"r","expected_revision":"doc:1"})");
  EXPECT_EQ(from_object.memo_id, "m");
  EXPECT_EQ(from_object.recovery_id, "r");
  EXPECT_EQ(from_object.expected_revision, "doc:1");
  EXPECT_EQ(from_object.idempotency_key, "k");
  EXPECT_EQ(test_support::decode_case<RecoveryDiscardRequest>(R"(["m","r","doc:1","k"])"), from_object);
  test_support::expect_refusals<RecoveryDiscardRequest>({
      {R"({"memo_id":"m","recovery_id":"r","expected_revision":"e","idempotency_key":"k","x":1})",
       "unknown field `x`, expected one of `memo_id`, `recovery_id`, `expected_revision`, `idempotency_key`", "x"},
      {R"({"recovery_id":"r","idempotency_key":"k"})", "missing field `memo_id`", "."},
      {R"({"memo_id":7,"recovery_id":"r","expected_revision":"e","idempotency_key":"k"})",
       "invalid type: integer `7`, expected a string", "memo_id"},
      {R"({"memo_id":null,"recovery_id":"r","expected_revision":"e","idempotency_key":"k"})",
       "invalid type: null, expected a string", "memo_id"},
      {R"(["m","r","e"])", "invalid length 3, expected struct RecoveryDiscardRequest with 4 elements", "."},
      {R"(["m","r","e","k","x"])", "invalid length 5, expected fewer elements in array", "."},
      {R"(true)", "invalid type: boolean `true`, expected struct RecoveryDiscardRequest", "."},
  });
}

TEST(RecoveryDiscardCodec, ResultWritesItsFourKeysAndReadsThemBack) {
  const RecoveryDiscardResult result{"op-1", "committed", "m", "r"};
  EXPECT_EQ(core::json::to_value(result).dump(),
            R"({"memo_id":"m","operation_id":"op-1","recovery_id":"r","status":"committed"})");
  EXPECT_EQ(test_support::decode_case<RecoveryDiscardResult>(core::json::to_value(result).dump()), result);
  // The status is any text.
  EXPECT_EQ(test_support::decode_case<RecoveryDiscardResult>(R"(["o","whatever","m","r"])").status, "whatever");
  test_support::expect_refusals<RecoveryDiscardResult>({
      {R"({"operation_id":"o","status":"s","memo_id":"m","recovery_id":"r","extra":0})",
       "unknown field `extra`, expected one of `operation_id`, `status`, `memo_id`, `recovery_id`", "extra"},
      {R"({"operation_id":"o","memo_id":"m","recovery_id":"r"})", "missing field `status`", "."},
      {R"([])", "invalid length 0, expected struct RecoveryDiscardResult with 4 elements", "."},
      {R"("o")", "invalid type: string \"o\", expected struct RecoveryDiscardResult", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
