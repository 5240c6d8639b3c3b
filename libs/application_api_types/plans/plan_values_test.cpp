// The plan values as request members: targets, kinds and the paths at which their failures are reported.
#include <gtest/gtest.h>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/plans/plan_snapshot.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::decode_case;

TEST(PlanValueDecoding, TargetsDropWhatTheyIgnore) {
  const auto memo = decode_case<PlanTarget>(R"({"kind":"memo","selection_id":"s"})");
  EXPECT_EQ(memo, PlanTarget(MemoPlanTarget{}));
  EXPECT_EQ(json::to_value(memo).dump(), R"({"kind":"memo"})");
  EXPECT_EQ(decode_case<PlanTarget>(R"(["memo"])"), PlanTarget(MemoPlanTarget{}));
  EXPECT_EQ(decode_case<PlanTarget>(R"(["selection","s"])"), PlanTarget(SelectionPlanTarget{"s"}));
  EXPECT_EQ(decode_case<PlanTarget>(R"({"kind":"selection","selection_id":""})"), PlanTarget(SelectionPlanTarget{}));
}

TEST(PlanValueDecoding, Refusals) {
  test_support::expect_refusals<PlanTarget>({
      {R"({"kind":"selection"})", "missing field `selection_id`", "."},
      {R"({"kind":"selection","selection_id":null})", "invalid type: null, expected a string", "."},
      {R"({"kind":"selection","selection_id":"s","memo_id":"m"})", "unknown field `memo_id`, expected `selection_id`",
       "."},
      {R"({"kind":"Memo"})", "unknown variant `Memo`, expected `memo` or `selection`", "kind"},
      {R"({"selection_id":"s"})", "missing field `kind`", "."},
      {R"("memo")", "invalid type: string \"memo\", expected internally tagged enum PlanTarget", "."},
      {R"(["memo","s"])", "invalid length 1, expected 0 elements in sequence", "."},
  });
  test_support::expect_refusals<PlanKind>({
      {R"("Reminder")", "unknown variant `Reminder`, expected `reminder` or `agent`", "."},
      {R"(1)", "invalid type: integer `1`, expected string or map", "."},
  });
  test_support::expect_refusals<PlanRecurrence>({
      {R"({"recurrence_type":"Weekly"})",
       "unknown variant `Weekly`, expected one of `daily`, `weekly`, `monthly`, `yearly`, `custom`", "recurrence_type"},
      {R"({"recurrence_type":"daily","custom_unit":"day"})",
       "unknown variant `day`, expected one of `days`, `weeks`, `months`", "custom_unit"},
      {R"({"recurrence_type":"daily","interval_value":2147483648})",
       "invalid value: integer `2147483648`, expected i32", "interval_value"},
      {R"({"recurrence_type":"daily","interval_value":2.0})", "invalid type: floating point `2.0`, expected i32",
       "interval_value"},
      {R"(["daily",1,null,null])", "invalid length 4, expected struct PlanRecurrence with 5 elements", "."},
      {R"(["daily",1,null,null,null,null])", "invalid length 6, expected fewer elements in array", "."},
  });
  // Range and consistency belong to the plan writes: these decode.
  EXPECT_EQ(decode_case<PlanRecurrence>(R"({"recurrence_type":"daily","custom_unit":"weeks","interval_value":-1})"),
            (PlanRecurrence{RecurrenceKind::Daily, -1, RecurrenceUnit::Weeks, std::nullopt, std::nullopt}));
  EXPECT_EQ(decode_case<PlanRecurrence>(R"({"recurrence_type":"daily","interval_value":0,"max_occurrences":0})"),
            (PlanRecurrence{RecurrenceKind::Daily, 0, std::nullopt, std::nullopt, 0}));
}

}  // namespace
}  // namespace quillet::application_api_types
