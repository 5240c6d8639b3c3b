#include "application_api_types/list_selection/list_selection.h"

#include <gtest/gtest.h>

#include "application_api_types/contract.h"
#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/normaliser_cases.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

using test_support::expect_normaliser_cases;

std::string update_with(const std::string& action) {
  return R"({"scope_id":"s","expected_revision":"r","action":)" + action + R"(,"idempotency_key":"k"})";
}

TEST(ListSelectionContracts, RoundTripsAndWrittenForms) {
  const ListSelectionScope scope{"s", "v", "L", "r", 1, 2, 3, 4, 5};
  test_support::expect_round_trip(scope);
  test_support::expect_round_trip(ListSelectionChoice{"c", ListSelectionLabelKind::Category, "N", true, 7, true});
  test_support::expect_round_trip(ListSelectionOperationResult{"o", ListSelectionOperationStatus::Applied, scope});
  test_support::expect_round_trip(ListSelectionAction{ListSelectionMetadataAction{"c", true}});
  // Writing puts "kind" first and then the kind's members; a clear action is the kind alone.
  EXPECT_EQ(json::to_text(ListSelectionAction{ListSelectionRowsAction{{"a"}, true}}),
            R"({"kind":"rows","row_ids":["a"],"checked":true})");
  EXPECT_EQ(json::to_text(ListSelectionAction{ListSelectionClearAction{}}), R"({"kind":"clear"})");
  EXPECT_EQ(
      json::to_text(json::decode_value<ListSelectionAction>(*json::parse(R"({"checked":false,"kind":"all"})")).value()),
      R"({"kind":"all","checked":false})");
}

TEST(ListSelectionContracts, Refusals) {
  test_support::expect_refusals<ListSelectionAction>({
      {R"({"kind":"all"})", "missing field `checked`", "."},
      {R"({"kind":"rows","row_ids":[],"memo_ids":[],"checked":true})",
       "unknown field `memo_ids`, expected `row_ids` or `checked`", "."},
      {R"({"kind":"Rows","row_ids":[],"checked":true})",
       "unknown variant `Rows`, expected one of `rows`, `memos`, `occurrence`, `all`, `metadata`, `clear`", "kind"},
      {R"({"checked":true})", "missing field `kind`", "."},
      {R"(["rows",["a"]])", "invalid length 1, expected struct variant ListSelectionAction::Rows with 2 elements", "."},
      {R"({"kind":"rows","row_ids":[1],"checked":true})", "invalid type: integer `1`, expected a string", "."},
  });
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

TEST(ListSelectionContracts, UpdateRequest) {
  expect_normaliser_cases(
      &normalise_request<ListSelectionUpdateRequest>,
      {
          {update_with(R"({"kind":"clear","checked":true,"x":1})").c_str(),
           R"({"action":{"kind":"clear"},"expected_revision":"r","idempotency_key":"k","scope_id":"s"})"},
          {update_with(R"({"checked":true,"kind":"all"})").c_str(),
           R"({"action":{"checked":true,"kind":"all"},"expected_revision":"r","idempotency_key":"k","scope_id":"s"})"},
          {update_with(R"({"kind":"rows","row_ids":[],"checked":false})").c_str(),
           R"({"action":{"checked":false,"kind":"rows","row_ids":[]},"expected_revision":"r","idempotency_key":"k",)"
           R"("scope_id":"s"})"},
          {update_with(R"({"kind":"all"})").c_str(), nullptr, "missing field `checked`", "action"},
          {update_with(R"({"kind":"Rows"})").c_str(), nullptr,
           "unknown variant `Rows`, expected one of `rows`, `memos`, `occurrence`, `all`, `metadata`, `clear`",
           "action.kind"},
          {R"({"scope_id":"s","action":{"kind":"clear"},"idempotency_key":"k"})", nullptr,
           "missing field `expected_revision`"},
      });
}

TEST(ListSelectionOperationsTypes, Requests) {
  expect_normaliser_cases(&normalise_request<ListSelectionScopesRequest>,
                          {
                              {"{}", R"({"cursor":null,"limit":null})"},
                              {R"({"cursor":null,"limit":null})", R"({"cursor":null,"limit":null})"},
                              {R"({"page":1})", nullptr, "unknown field `page`, expected `cursor` or `limit`", "page"},
                          });
  expect_normaliser_cases(
      &normalise_request<ListSelectionGetRequest>,
      {
          {R"({"scope_id":"s"})",
           R"({"expected_revision":null,"limit":null,"offset":0,"scope_id":"s","selected_only":false})"},
          {R"({"scope_id":"s","selected_only":null})", nullptr, "invalid type: null, expected a boolean",
           "selected_only"},
          {"{}", nullptr, "missing field `scope_id`"},
          {R"(["s",null,true,0])", nullptr,
           "invalid length 4, expected struct ListSelectionGetRequest with 5 elements"},
      });
  expect_normaliser_cases(&normalise_request<ListSelectionChoicesRequest>,
                          {
                              {R"({"scope_id":"s","folder_id":"f"})",
                               R"({"expected_revision":null,"folder_id":"f","limit":null,"offset":0,"scope_id":"s"})"},
                              {R"({"scope_id":"s","offset":1})", nullptr, "missing field `folder_id`"},
                          });
}

TEST(ListSelectionSchemas, Documents) {
  const json::Json update = json::root_schema<ListSelectionUpdateRequest>();
  EXPECT_EQ(update["required"], *json::parse(R"(["scope_id","expected_revision","action","idempotency_key"])"));
  EXPECT_EQ(update["properties"]["expected_revision"]["description"],
            "Current /scope/revision from list_selection.get or list_selection.choices. Preceding list, memo or "
            "selection changes can invalidate it; observe the scope after those changes.");
  ASSERT_EQ(update["$defs"].size(), 1u);
  const json::Json& alternatives = update["$defs"]["ListSelectionAction"]["oneOf"];
  ASSERT_EQ(alternatives.size(), 6u);
  EXPECT_EQ(alternatives[0]["required"], *json::parse(R"(["kind","row_ids","checked"])"));
  EXPECT_EQ(alternatives[0]["properties"]["kind"], *json::parse(R"({"type":"string","const":"rows"})"));
  EXPECT_EQ(alternatives[5], *json::parse(R"({"type":"object","additionalProperties":false,)"
                                          R"("properties":{"kind":{"type":"string","const":"clear"}},)"
                                          R"("required":["kind"]})"));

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
  const json::Json scopes = json::root_schema<ListSelectionScopesRequest>();
  EXPECT_FALSE(scopes.contains("required"));
  EXPECT_FALSE(scopes.contains("$defs"));
  const json::Json get = json::root_schema<ListSelectionGetRequest>();
  EXPECT_EQ(get["properties"]["selected_only"], *json::parse(R"({"type":"boolean","default":false})"));
  EXPECT_EQ(get["properties"]["offset"], *json::parse(R"({"type":"integer","format":"uint","minimum":0,"default":0})"));
}

}  // namespace
}  // namespace quillet::application_api_types
