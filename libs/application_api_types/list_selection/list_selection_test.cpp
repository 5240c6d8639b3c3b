#include "application_api_types/list_selection/list_selection.h"

#include <gtest/gtest.h>

#include "application_api_types/core_types/refusal_table.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

TEST(ListSelectionContracts, RoundTripsAndWrittenForms) {
  const ListSelectionScope scope{"s", "v", "L", "r", 1, 2, 3, 4, 5};
  test_support::expect_round_trip(scope);
  test_support::expect_round_trip(ListSelectionChoice{"c", ListSelectionLabelKind::Category, "N", true, 7, true});
  test_support::expect_round_trip(ListSelectionOperationResult{"o", ListSelectionOperationStatus::Applied, scope});
}

TEST(ListSelectionContracts, Refusals) {
  test_support::expect_refusals<ListSelectionScope>({
      {R"({"scope_id":"s","view_id":"v","label":"L","revision":"r","memo_count":-1,"header_memo_count":0,)"
       R"("selected_count":0,"row_count":0,"selected_row_count":0})",
       "invalid value: integer `-1`, expected usize", "memo_count"},
      {R"({"scope_id":"s","view_id":"v","label":"L","revision":"r","memo_count":1.5,"header_memo_count":0,)"
       R"("selected_count":0,"row_count":0,"selected_row_count":0})",
       "invalid type: floating point `1.5`, expected usize", "memo_count"},
      {R"({"scope_id":"s","view_id":"v","label":"L","revision":"r","memo_count":0,"header_memo_count":0,)"
       R"("selected_count":0,"row_count":0})",
       "missing field `selected_row_count`", "."},
      {R"(["s","v","L","r",0,0,0,0])", "invalid length 8, expected struct ListSelectionScope with 9 elements", "."},
  });
  test_support::expect_refusals<ListSelectionOperationResult>({
      {R"({"operation_id":"o","status":"done","scope":["s","v","L","r",0,0,0,0,0]})",
       "unknown variant `done`, expected `applied`", "status"},
  });
}

TEST(ListSelectionSchemas, Documents) {
  const json::Json result = json::root_schema<ListSelectionOperationResult>();
  EXPECT_TRUE(result["$defs"].contains("ListSelectionOperationStatus"));
  EXPECT_TRUE(result["$defs"].contains("ListSelectionScope"));
  EXPECT_EQ(result["$defs"]["ListSelectionScope"]["required"].size(), 9u);

  const json::Json choices = json::root_schema<ListSelectionChoicesPage>();
  EXPECT_EQ(choices["required"], *json::parse(R"(["scope","choice_count","items"])"));
  EXPECT_EQ(choices["$defs"]["ListSelectionChoice"]["properties"]["choice_id"]["description"],
            "Ephemeral choice from this scope, not a document or SQL identifier.");
  EXPECT_EQ(choices["$defs"].size(), 3u);
  const json::Json page = json::root_schema<ListSelectionPage>();
  EXPECT_EQ(page["required"], *json::parse(R"(["scope","items"])"));
  EXPECT_TRUE(page["$defs"].contains("ListSelectionRow"));
}

}  // namespace
}  // namespace quillet::application_api_types
