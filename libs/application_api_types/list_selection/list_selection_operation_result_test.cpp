#include <gtest/gtest.h>

#include <string>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/list_selection/list_selection.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

using test_support::expect_canonical_texts;
using test_support::expect_refusals;

const std::string kScopeText =
    R"({"scope_id":"s1","view_id":"w1","label":"All","revision":"l1","memo_count":2,"header_memo_count":0,)"
    R"("selected_count":1,"row_count":2,"selected_row_count":1})";
const std::string kResultText = R"({"operation_id":"op","status":"applied","scope":)" + kScopeText + "}";

TEST(ListSelectionOperationResult, ReadsTheObjectAndArrayForms) {
  expect_canonical_texts<ListSelectionOperationResult>({
      {kResultText, kResultText},
      {R"({"operation_id":"op","scope":)" + kScopeText + R"(,"status":{"applied":null}})", kResultText},
      {R"(["op","applied",)" + kScopeText + "]", kResultText},
  });
}

TEST(ListSelectionOperationResult, RefusesAnythingButItsThreeKeys) {
  const std::string keys = "expected one of `operation_id`, `status`, `scope`";
  expect_refusals<ListSelectionOperationResult>({
      {R"({"operation_id":"op","status":"applied_to_view","scope":)" + kScopeText + "}",
       "unknown variant `applied_to_view`, expected `applied`", "status"},
      {R"({"editor_delivery":"applied","operation_id":"op","status":"applied","scope":)" + kScopeText + "}",
       "unknown field `editor_delivery`, " + keys, "editor_delivery"},
      {R"({"operation_id":"op","status":"applied"})", "missing field `scope`", "."},
      {"{}", "missing field `operation_id`", "."},
      {R"({"operation_id":"op","status":{"applied":1},"scope":)" + kScopeText + "}",
       "invalid type: integer `1`, expected unit", "status.applied"},
      {R"({"operation_id":"op","status":{},"scope":)" + kScopeText + "}",
       "invalid value: map, expected map with a single key", "status"},
      {R"({"operation_id":"op","status":5,"scope":)" + kScopeText + "}",
       "invalid type: integer `5`, expected string or map", "status"},
      {R"({"operation_id":7,"status":"applied","scope":)" + kScopeText + "}",
       "invalid type: integer `7`, expected a string", "operation_id"},
      {R"(["op"])", "invalid length 1, expected struct ListSelectionOperationResult with 3 elements", "."},
      {"true", "invalid type: boolean `true`, expected struct ListSelectionOperationResult", "."},
  });
  // The status union reads the record from its buffered value, where a longer array names the expected length.
  test_support::expect_content_refusals<ListSelectionOperationResult>(
      {{R"(["op","applied",)" + kScopeText + R"(,1])", "invalid length 4, expected 3 elements in sequence", "."}});
}

}  // namespace
}  // namespace quillet::application_api_types
