#include <gtest/gtest.h>

#include <string>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/list_selection/list_selection.h"
#include "core/json/codec_io.h"
#include "core/test_support/codec_check.h"
#include "core/text.h"

namespace quillet::application_api_types {
namespace {

constexpr const char* kListSelectionScopeText =
    R"({"scope_id":"s","view_id":"v","label":"Inbox","revision":"r","memo_count":3,"header_memo_count":2,)"
    R"("selected_count":1,"row_count":4,"selected_row_count":0})";

TEST(ListSelectionOperationResultCodec, ReadsEveryFormToOneRecord) {
  const std::string result_text =
      core::concat({R"({"operation_id":"op","status":"applied","scope":)", kListSelectionScopeText, "}"});
  test_support::expect_canonical_texts<ListSelectionOperationResult>({
      {result_text, result_text},
      {core::concat({R"({"scope":)", kListSelectionScopeText, R"(,"status":{"applied":null},"operation_id":"op"})"}),
       result_text},
      {R"(["op","applied",["s","v","Inbox","r",3,2,1,4,0]])", result_text},
  });
  test_support::expect_names_round_trip<ListSelectionOperationStatus>();
}

TEST(ListSelectionOperationResultCodec, RefusesWithTheRecordsTexts) {
  test_support::expect_refusals<ListSelectionScope>({
      {R"({"scope_id":"s","view_id":"v","label":"L","revision":"r","memo_count":3,"header_memo_count":2,)"
       R"("selected_count":1,"row_count":4})",
       "missing field `selected_row_count`", "."},
      {R"({"scope_id":"s","view_id":"v","label":"L","revision":"r","memo_count":"3","header_memo_count":2,)"
       R"("selected_count":1,"row_count":4,"selected_row_count":0})",
       "invalid type: string \"3\", expected usize", "memo_count"},
      {R"({"scope_id":"s","screen":"memos"})",
       "unknown field `screen`, expected one of `scope_id`, `view_id`, `label`, `revision`, `memo_count`, "
       "`header_memo_count`, `selected_count`, `row_count`, `selected_row_count`",
       "screen"},
      {R"(["s","v","L","r",0,0,0,0,0,0])", "invalid length 10, expected fewer elements in array", "."},
      {"true", "invalid type: boolean `true`, expected struct ListSelectionScope", "."},
  });
  test_support::expect_refusals<ListSelectionOperationResult>({
      {R"({"operation_id":"op","status":"committed","scope":["s","v","L","r",0,0,0,0,0]})",
       "unknown variant `committed`, expected `applied`", "status"},
      {R"({"operation_id":"op","status":"applied","scope":["s","v","L","r",0,0,0,0,0],"rows":[]})",
       "unknown field `rows`, expected one of `operation_id`, `status`, `scope`", "rows"},
      {R"({"operation_id":"op","status":"applied"})", "missing field `scope`", "."},
      {R"(["op","applied"])", "invalid length 2, expected struct ListSelectionOperationResult with 3 elements", "."},
      {R"("op")", "invalid type: string \"op\", expected struct ListSelectionOperationResult", "."},
  });
}

// An array with an element too many is refused with the text of the input it is read from: "3 elements in
// sequence" from the buffered copy the operation-status union reads its members from, "fewer elements in array"
// from a JSON value of its own.
TEST(ListSelectionOperationResultCodec, ALongArrayIsRefusedByTheTextOfItsInput) {
  const std::string long_array = R"(["op","applied",["s","v","L","r",0,0,0,0,0],null])";
  test_support::expect_content_refusals<ListSelectionOperationResult>({
      {long_array, "invalid length 4, expected 3 elements in sequence", "."},
  });
  test_support::expect_refusals<ListSelectionOperationResult>({
      {long_array, "invalid length 4, expected fewer elements in array", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
