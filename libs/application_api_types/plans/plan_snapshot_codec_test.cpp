// The JSON form of a plan snapshot and its parts: canonical text of decoded inputs, and refusals with their
// exact messages and paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/plans/plan_snapshot.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::decode_case;
using test_support::expect_refusals;

constexpr std::string_view kRequiredPlanKeys =
    R"("plan_id":"p","revision":"r","memo_id":"m","owner_revision":"o","kind":"reminder","target":{"kind":"memo"},)"
    R"("time_semantics":"device_local_wall_time","alert_minutes":[],"custom_action_text":"","completion_count":0)";

std::string plan_with(std::string_view extra) {
  std::string text = "{";
  text += kRequiredPlanKeys;
  if (!extra.empty()) {
    text += ",";
    text += extra;
  }
  return text + "}";
}

TEST(PlanSnapshotCodec, DecodedInputsWriteTheirCanonicalText) {
  const std::string none_written =
      R"({"plan_id":"p","revision":"r","memo_id":"m","owner_revision":"o","kind":"reminder","target":{"kind":"memo"},)"
      R"("due_date":null,"time_semantics":"device_local_wall_time","alert_minutes":[],"recurrence":null,)"
      R"("selection_text":null,"selection_anchor_present":null,"custom_action_text":"","active":null,)"
      R"("completion_count":0})";
  auto with = [&](std::string_view from, std::string_view to) {
    std::string text = none_written;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  test_support::expect_canonical_texts<PlanSnapshot>({
      {plan_with(""), none_written},
      {plan_with(R"("note":"dropped")"), none_written},
      {plan_with(R"("due_date":null,"recurrence":null,"active":null)"), none_written},
      {plan_with(R"("kind":{"agent":null})"), with(R"("kind":"reminder")", R"("kind":"agent")")},
      {plan_with(R"("alert_minutes":[-2147483648,2147483647])"),
       with(R"("alert_minutes":[])", R"("alert_minutes":[-2147483648,2147483647])")},
      {plan_with(R"("target":{"selection_id":"s1","kind":"selection"})"),
       with(R"({"kind":"memo"})", R"({"kind":"selection","selection_id":"s1"})")},
      {plan_with(R"("target":{"kind":"memo","selection_id":"s1"})"), none_written},
      {plan_with(R"("target":["selection","s1"])"),
       with(R"({"kind":"memo"})", R"({"kind":"selection","selection_id":"s1"})")},
      {plan_with(R"("recurrence":{"recurrence_type":"weekly"})"),
       with(R"("recurrence":null)",
            R"("recurrence":{"recurrence_type":"weekly","interval_value":1,"custom_unit":null,"end_date":null,)"
            R"("max_occurrences":null})")},
      {plan_with(R"("recurrence":["daily",2,null,null,null])"),
       with(R"("recurrence":null)",
            R"("recurrence":{"recurrence_type":"daily","interval_value":2,"custom_unit":null,"end_date":null,)"
            R"("max_occurrences":null})")},
      {R"(["p","r","m","o","agent",{"kind":"memo"},"2025-01-01T09:00:00","t",[5],)"
       R"({"recurrence_type":"custom","custom_unit":"weeks","max_occurrences":3},"x",true,"go",false,7])",
       R"({"plan_id":"p","revision":"r","memo_id":"m","owner_revision":"o","kind":"agent","target":{"kind":"memo"},)"
       R"("due_date":"2025-01-01T09:00:00","time_semantics":"t","alert_minutes":[5],)"
       R"("recurrence":{"recurrence_type":"custom","interval_value":1,"custom_unit":"weeks","end_date":null,)"
       R"("max_occurrences":3},"selection_text":"x","selection_anchor_present":true,"custom_action_text":"go",)"
       R"("active":false,"completion_count":7})"},
  });
}

TEST(PlanSnapshotCodec, RefusedInputs) {
  expect_refusals<PlanSnapshot>({
      {plan_with(R"("revision":7)"), "invalid type: integer `7`, expected a string", "revision"},
      {plan_with(R"("completion_count":-1)"), "invalid value: integer `-1`, expected usize", "completion_count"},
      {plan_with(R"("completion_count":2.0)"), "invalid type: floating point `2.0`, expected usize",
       "completion_count"},
      {plan_with(R"("alert_minutes":null)"), "invalid type: null, expected a sequence", "alert_minutes"},
      {plan_with(R"("alert_minutes":[2147483648])"), "invalid value: integer `2147483648`, expected i32",
       "alert_minutes[0]"},
      {plan_with(R"("alert_minutes":[1.5])"), "invalid type: floating point `1.5`, expected i32",
       "alert_minutes[0]"},
      {plan_with(R"("kind":{"agent":1})"), "invalid type: integer `1`, expected unit", "kind.agent"},
      {plan_with(R"("kind":"Agent")"), "unknown variant `Agent`, expected `reminder` or `agent`", "kind"},
      {plan_with(R"("kind":{})"), "invalid value: map, expected map with a single key", "kind"},
      {plan_with(R"("kind":1)"), "invalid type: integer `1`, expected string or map", "kind"},
      {plan_with(R"("target":{"kind":"selection","selection_id":"s1","quote":"x"})"),
       "unknown field `quote`, expected `selection_id`", "target"},
      {plan_with(R"("target":{"kind":"selection"})"), "missing field `selection_id`", "target"},
      {plan_with(R"("target":{"selection_id":"s1"})"), "missing field `kind`", "target"},
      {plan_with(R"("target":{"kind":"range"})"), "unknown variant `range`, expected `memo` or `selection`",
       "target.kind"},
      {plan_with(R"("target":[])"), "missing field `kind`", "target"},
      {plan_with(R"("target":["memo","x"])"), "invalid length 1, expected 0 elements in sequence", "target"},
      {plan_with(R"("target":["selection"])"),
       "invalid length 0, expected struct variant PlanTarget::Selection with 1 element", "target"},
      {plan_with(R"("target":"memo")"), "invalid type: string \"memo\", expected internally tagged enum PlanTarget",
       "target"},
      {plan_with(R"("recurrence":{"recurrence_type":"weekly","note":1})"),
       "unknown field `note`, expected one of `recurrence_type`, `interval_value`, `custom_unit`, `end_date`, "
       "`max_occurrences`",
       "recurrence.note"},
      {plan_with(R"("recurrence":{"recurrence_type":"weekly","interval_value":null})"),
       "invalid type: null, expected i32", "recurrence.interval_value"},
      // The defaulted interval takes its place; the first missing value is the unit.
      {plan_with(R"("recurrence":["daily"])"), "invalid length 2, expected struct PlanRecurrence with 5 elements",
       "recurrence"},
      {plan_with(R"("recurrence":["daily",1,null,null,null,null])"),
       "invalid length 6, expected fewer elements in array", "recurrence"},
      {R"({"plan_id":"p"})", "missing field `revision`", "."},
      {R"({"kind":"agent","plan_id":"p","revision":"r","memo_id":"m","owner_revision":"o"})",
       "missing field `target`", "."},
      {R"(["p","r","m","o","agent",{"kind":"memo"},null,"t",[],null,null,null,"go",null])",
       "invalid length 14, expected struct PlanSnapshot with 15 elements", "."},
      {R"(["p","r","m","o","agent",{"kind":"memo"},null,"t",[],null,null,null,"go",null,0,0])",
       "invalid length 16, expected fewer elements in array", "."},
      {R"("plan")", "invalid type: string \"plan\", expected struct PlanSnapshot", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
