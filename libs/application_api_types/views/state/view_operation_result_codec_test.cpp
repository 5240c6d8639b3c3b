#include <gtest/gtest.h>

#include <string>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/views/state/view_operation_result.h"
#include "application_api_types/views/view_summary.h"
#include "core/json/codec_io.h"
#include "core/json/write.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::CanonicalText;

constexpr const char* kAppliedViewResultText =
    R"({"operation_id":"op-1","status":"applied_to_view","scope":{"scope_id":"s","view_id":"v","label":"Memos",)"
    R"("revision":"7","screen":"memos"}})";

// The status may be named by a string or by a one-member map whose value is null; the array form gives the
// fields by position. Every form writes the same object.
TEST(ViewOperationResultCodec, ReadsEveryFormToOneRecord) {
  test_support::expect_canonical_texts<ViewOperationResult>({
      {kAppliedViewResultText, kAppliedViewResultText},
      {R"({"scope":{"screen":"memos","revision":"7","label":"Memos","view_id":"v","scope_id":"s"},)"
       R"("status":{"applied_to_view":null},"operation_id":"op-1"})",
       kAppliedViewResultText},
      {R"(["op-1","applied_to_view",["s","v","Memos","7","memos"]])", kAppliedViewResultText},
      {R"({"operation_id":" ","status":"applied_to_view","scope":{"scope_id":"","view_id":"","label":"",)"
       R"("revision":"","screen":"drafts"}})",
       R"({"operation_id":" ","status":"applied_to_view","scope":{"scope_id":"","view_id":"","label":"",)"
       R"("revision":"","screen":"drafts"}})"},
  });
  test_support::expect_round_trip(test_support::decode_case<ViewOperationResult>(kAppliedViewResultText));
  test_support::expect_names_round_trip<ViewScreen>();
  test_support::expect_names_round_trip<ViewOperationStatus>();
}

TEST(ViewOperationResultCodec, RefusesWithTheRecordsTexts) {
  const std::string screens =
      "expected one of `application`, `document`, `attachments`, `memos`, `reminders`, `agent_schedule`, "
      "`folders`, `navigation`, `history`, `notifications`, `drafts`";
  test_support::expect_refusals<ViewOperationResult>({
      {R"({"operation_id":"op-1","status":{"applied_to_view":true},"scope":["s","v","l","7","memos"]})",
       "invalid type: boolean `true`, expected unit", "status.applied_to_view"},
      {R"({"operation_id":"op-1","status":{"applied_to_view":{}},"scope":["s","v","l","7","memos"]})",
       "invalid type: map, expected unit", "status.applied_to_view"},
      {R"({"operation_id":"op-1","status":{},"scope":["s","v","l","7","memos"]})",
       "invalid value: map, expected map with a single key", "status"},
      {R"({"operation_id":"op-1","status":"applied","scope":["s","v","l","7","memos"]})",
       "unknown variant `applied`, expected `applied_to_view`", "status"},
      {R"({"operation_id":"op-1","status":"applied_to_view","scope":["s","v","l",7,"memos"]})",
       "invalid type: integer `7`, expected a string", "scope[3]"},
      {R"({"operation_id":"op-1","status":"applied_to_view","scope":["s","v","l","7","Memos"]})",
       "unknown variant `Memos`, " + screens, "scope[4]"},
      {R"({"operation_id":"op-1","status":"applied_to_view","scope":["s","v","l","7",["memos"]]})",
       "invalid type: sequence, expected string or map", "scope[4]"},
      {R"({"operation_id":"op-1","status":"applied_to_view","scope":["s","v","l","7","memos"],"warnings":[]})",
       "unknown field `warnings`, expected one of `operation_id`, `status`, `scope`", "warnings"},
      {R"(["op-1"])", "invalid length 1, expected struct ViewOperationResult with 3 elements", "."},
      {R"(["op-1","applied_to_view",["s","v","l","7","memos"],4])",
       "invalid length 4, expected fewer elements in array", "."},
      {R"({"aaa":1,"operation_id":"op-1","scope":["s","v","l","7","memos"]})",
       "unknown field `aaa`, expected one of `operation_id`, `status`, `scope`", "aaa"},
      {R"({"operation_id":"op-1","scope":["s","v","l","7","memos"]})", "missing field `status`", "."},
      {R"(null)", "invalid type: null, expected struct ViewOperationResult", "."},
      {R"(true)", "invalid type: boolean `true`, expected struct ViewOperationResult", "."},
  });
  test_support::expect_refusals<ViewSummary>({
      {R"({"scope_id":"s","view_id":"v","label":"Memos","revision":7,"screen":"memos"})",
       "invalid type: integer `7`, expected a string", "revision"},
      {R"({"scope_id":"s","view_id":"v","label":"Memos","revision":"7","screen":"memos","warnings":[]})",
       "unknown field `warnings`, expected one of `scope_id`, `view_id`, `label`, `revision`, `screen`",
       "warnings"},
      {R"({"scope_id":"s","view_id":"v","label":"Memos","revision":"7"})", "missing field `screen`", "."},
      {R"(["s","v"])", "invalid length 2, expected struct ViewSummary with 5 elements", "."},
      {R"("s")", "invalid type: string \"s\", expected struct ViewSummary", "."},
  });
}

TEST(ViewOperationResultCodec, CompactTextOrdersKeysAndEscapesControls) {
  auto value = test_support::parse_case(R"({"b": 1, "a": [true, null], "c": "x/\"\\\u0001\n"})");
  EXPECT_EQ(json::write_compact(value), R"({"a":[true,null],"b":1,"c":"x/\"\\\u0001\n"})");
}

}  // namespace
}  // namespace quillet::application_api_types
