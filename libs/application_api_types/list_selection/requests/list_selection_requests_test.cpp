#include "application_api_types/list_selection/requests/list_selection_requests.h"

#include <gtest/gtest.h>

#include "application_api_types/contract.h"
#include "application_api_types/normaliser_cases.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

TEST(ListSelectionRequests, ScopesAndGet) {
  test_support::expect_normaliser_cases(
      &normalise_request<ListSelectionScopesRequest>,
      {
          {"{}", R"({"cursor":null,"limit":null})"},
          {R"({"cursor":null,"limit":0})", R"({"cursor":null,"limit":0})"},
          {R"(["c",18446744073709551615])", R"({"cursor":"c","limit":18446744073709551615})"},
          {"[null]", nullptr, "invalid length 1, expected struct ListSelectionScopesRequest with 2 elements"},
          {"[null,10,5]", nullptr, "invalid length 3, expected fewer elements in array"},
          {R"("x")", nullptr, "invalid type: string \"x\", expected struct ListSelectionScopesRequest"},
          {R"({"page":1})", nullptr, "unknown field `page`, expected `cursor` or `limit`", "page"},
      });
  test_support::expect_normaliser_cases(
      &normalise_request<ListSelectionGetRequest>,
      {
          {R"({"scope_id":"s"})",
           R"({"expected_revision":null,"limit":null,"offset":0,"scope_id":"s","selected_only":false})"},
          {R"(["s",null,true,0,10])",
           R"({"expected_revision":null,"limit":10,"offset":0,"scope_id":"s","selected_only":true})"},
          {R"({"scope_id":"s","selected_only":null})", nullptr, "invalid type: null, expected a boolean",
           "selected_only"},
          {R"({"scope_id":"s","offset":null})", nullptr, "invalid type: null, expected usize", "offset"},
          {R"({"scope_id":"s","limit":-1})", nullptr, "invalid value: integer `-1`, expected usize", "limit"},
          {R"({"scope_id":"s","limit":1.5})", nullptr, "invalid type: floating point `1.5`, expected usize", "limit"},
          {"{}", nullptr, "missing field `scope_id`"},
          {R"({"scope_id":"s","page":2})", nullptr,
           "unknown field `page`, expected one of `scope_id`, `expected_revision`, `selected_only`, `offset`, "
           "`limit`",
           "page"},
          // Keys come in byte order: a bad limit is reported before the unknown key that sorts after it.
          {R"({"scope_id":"s","limit":"x","page":2})", nullptr, "invalid type: string \"x\", expected usize",
           "limit"},
          {R"(["s",null])", nullptr, "invalid length 4, expected struct ListSelectionGetRequest with 5 elements"},
          {R"(["s",null,true,0])", nullptr,
           "invalid length 4, expected struct ListSelectionGetRequest with 5 elements"},
      });
}

TEST(ListSelectionRequests, ChoicesAndUpdate) {
  test_support::expect_normaliser_cases(
      &normalise_request<ListSelectionChoicesRequest>,
      {
          {R"({"scope_id":"","folder_id":""})",
           R"({"expected_revision":null,"folder_id":"","limit":null,"offset":0,"scope_id":""})"},
          {R"({"scope_id":"s"})", nullptr, "missing field `folder_id`"},
          {"{}", nullptr, "missing field `scope_id`"},
          {R"({"scope_id":7,"folder_id":"f"})", nullptr, "invalid type: integer `7`, expected a string", "scope_id"},
          {R"({"scope_id":"s","folder_id":"f","name":"x"})", nullptr,
           "unknown field `name`, expected one of `scope_id`, `expected_revision`, `folder_id`, `offset`, `limit`",
           "name"},
      });
  test_support::expect_normaliser_cases(
      &normalise_request<ListSelectionUpdateRequest>,
      {
          {R"({"scope_id":"s","expected_revision":"r","action":{"kind":"all","checked":true},"idempotency_key":"k"})",
           R"({"action":{"checked":true,"kind":"all"},"expected_revision":"r","idempotency_key":"k","scope_id":"s"})"},
          {R"({"scope_id":"s","expected_revision":"r","action":{"kind":"clear","checked":true},"idempotency_key":"k"})",
           R"({"action":{"kind":"clear"},"expected_revision":"r","idempotency_key":"k","scope_id":"s"})"},
          {R"(["s","r",["memos",["m1"],false],"k"])",
           R"({"action":{"checked":false,"kind":"memos","memo_ids":["m1"]},"expected_revision":"r",)"
           R"("idempotency_key":"k","scope_id":"s"})"},
          {R"({"scope_id":"s","expected_revision":null})", nullptr, "invalid type: null, expected a string",
           "expected_revision"},
          {R"({"scope_id":"s","expected_revision":"r","action":{"kind":"clear"}})", nullptr,
           "missing field `idempotency_key`"},
          {R"({"scope_id":"s","action":{"kind":"clear"},"idempotency_key":"k"})", nullptr,
           "missing field `expected_revision`"},
          {R"(["s","r",["ALL",true],"k"])", nullptr,
           "unknown variant `ALL`, expected one of `rows`, `memos`, `occurrence`, `all`, `metadata`, `clear`",
           "[2][0]"},
          {R"(["s","r",["all"],"k"])", nullptr,
           "invalid length 0, expected struct variant ListSelectionAction::All with 1 element", "[2]"},
          {R"({"scope_id":"s","scope":"x"})", nullptr,
           "unknown field `scope`, expected one of `scope_id`, `expected_revision`, `action`, `idempotency_key`",
           "scope"},
      });
}

TEST(ListSelectionActions, DecodingAndCanonicalForm) {
  const auto update = [](const std::string& action) {
    return R"({"scope_id":"s","expected_revision":"r","idempotency_key":"k","action":)" + action + "}";
  };
  const auto canonical = [](const std::string& action) {
    return R"({"action":)" + action + R"(,"expected_revision":"r","idempotency_key":"k","scope_id":"s"})";
  };
  struct ActionCase {
    std::string action;
    std::string written;  // empty when refused
    std::string error = "";
    std::string path = "action";
  };
  constexpr const char* kKinds = "one of `rows`, `memos`, `occurrence`, `all`, `metadata`, `clear`";
  const std::vector<ActionCase> cases = {
      {R"({"kind":"all","checked":true})", R"({"checked":true,"kind":"all"})"},
      {R"({"checked":true,"kind":"rows","row_ids":[]})", R"({"checked":true,"kind":"rows","row_ids":[]})"},
      {R"({"kind":"occurrence","origin":"o1","checked":false})",
       R"({"checked":false,"kind":"occurrence","origin":"o1"})"},
      {R"({"kind":"metadata","choice_id":"","checked":true})", R"({"checked":true,"choice_id":"","kind":"metadata"})"},
      {R"(["clear"])", R"({"kind":"clear"})"},
      {R"({"kind":"clear","checked":true,"x":1})", R"({"kind":"clear"})"},
      {R"({"checked":true})", "", "missing field `kind`"},
      {"[]", "", "missing field `kind`"},
      {R"({"kind":"ALL","checked":true})", "", std::string("unknown variant `ALL`, expected ") + kKinds,
       "action.kind"},
      {R"({"kind":3})", "", "invalid type: integer `3`, expected variant identifier", "action.kind"},
      {R"({"kind":"all"})", "", "missing field `checked`"},
      {R"({"kind":"all","checked":null})", "", "invalid type: null, expected a boolean"},
      {R"({"kind":"rows","row_ids":"r1","checked":true})", "", "invalid type: string \"r1\", expected a sequence"},
      {R"({"kind":"rows","row_ids":["r1",2],"checked":true})", "", "invalid type: integer `2`, expected a string"},
      {R"({"kind":"memos","memo_ids":["m1"],"checked":true,"note":"x"})", "",
       "unknown field `note`, expected `memo_ids` or `checked`"},
      {R"({"kind":"rows","row_ids":[],"memo_ids":[],"checked":true})", "",
       "unknown field `memo_ids`, expected `row_ids` or `checked`"},
      {R"({"kind":"all","checked":"yes","note":"x"})", "", "invalid type: string \"yes\", expected a boolean"},
      {R"({"kind":"all","checked":true,"note":"x"})", "", "unknown field `note`, expected `checked`"},
      {R"({"kind":"metadata","checked":true})", "", "missing field `choice_id`"},
      {R"(["all",true,1])", "", "invalid length 2, expected 1 element in sequence"},
      {R"(["clear",1])", "", "invalid length 1, expected 0 elements in sequence"},
      {R"(["rows",[]])", "", "invalid length 1, expected struct variant ListSelectionAction::Rows with 2 elements"},
      {R"(["rows",[],true,false])", "", "invalid length 3, expected 2 elements in sequence"},
      {R"("clear")", "", "invalid type: string \"clear\", expected internally tagged enum ListSelectionAction"},
      {R"(["All",true])", "", std::string("unknown variant `All`, expected ") + kKinds, "action[0]"},
  };
  for (const ActionCase& c : cases) {
    SCOPED_TRACE(c.action);
    const auto normalised = normalise_request<ListSelectionUpdateRequest>(*json::parse(update(c.action)));
    if (!c.written.empty()) {
      ASSERT_TRUE(normalised.has_value()) << normalised.error().details.dump();
      EXPECT_EQ(*normalised, *json::parse(canonical(c.written)));
    } else {
      ASSERT_FALSE(normalised.has_value());
      EXPECT_EQ(normalised.error().details["argument_error"], c.error);
      EXPECT_EQ(normalised.error().details["argument_path"], c.path);
    }
  }
}

TEST(ListSelectionActions, WrittenForm) {
  test_support::expect_round_trip(ListSelectionAction{MetadataSelectionAction{"c", true}});
  // Writing puts "kind" first and then the kind's members; a clear action is the kind alone.
  EXPECT_EQ(json::to_text(ListSelectionAction{RowsSelectionAction{{"a"}, true}}),
            R"({"kind":"rows","row_ids":["a"],"checked":true})");
  EXPECT_EQ(json::to_text(ListSelectionAction{ClearSelectionAction{}}), R"({"kind":"clear"})");
  EXPECT_EQ(
      json::to_text(json::decode_value<ListSelectionAction>(*json::parse(R"({"checked":false,"kind":"all"})")).value()),
      R"({"kind":"all","checked":false})");
}

TEST(ListSelectionRequests, Schemas) {
  const json::Json update = root_contract<ListSelectionUpdateRequest>();
  EXPECT_EQ(update["required"], json::Json::array({"scope_id", "expected_revision", "action", "idempotency_key"}));
  EXPECT_EQ(update["properties"]["action"], (json::Json{{"$ref", "#/$defs/ListSelectionAction"}}));
  EXPECT_EQ(update["properties"]["expected_revision"]["description"],
            "Current /scope/revision from list_selection.get or list_selection.choices. Preceding list, memo or "
            "selection changes can invalidate it; observe the scope after those changes.");
  ASSERT_EQ(update["$defs"].size(), 1u);
  const json::Json& variants = update["$defs"]["ListSelectionAction"]["oneOf"];
  ASSERT_EQ(variants.size(), 6u);
  EXPECT_EQ(variants[0]["required"], json::Json::array({"kind", "row_ids", "checked"}));
  EXPECT_EQ(variants[0]["properties"]["kind"], (json::Json{{"type", "string"}, {"const", "rows"}}));
  EXPECT_EQ(variants[3]["required"], json::Json::array({"kind", "checked"}));
  EXPECT_EQ(variants[5], (json::Json{{"type", "object"},
                                     {"additionalProperties", false},
                                     {"properties", {{"kind", {{"type", "string"}, {"const", "clear"}}}}},
                                     {"required", {"kind"}}}));
  const json::Json get = root_contract<ListSelectionGetRequest>();
  EXPECT_EQ(get["required"], json::Json::array({"scope_id"}));
  EXPECT_EQ(get["properties"]["selected_only"], (json::Json{{"type", "boolean"}, {"default", false}}));
  EXPECT_EQ(get["properties"]["offset"],
            (json::Json{{"type", "integer"}, {"format", "uint"}, {"minimum", 0}, {"default", 0}}));
  EXPECT_EQ(get["properties"]["limit"]["type"], json::Json::array({"integer", "null"}));
  const json::Json scopes = root_contract<ListSelectionScopesRequest>();
  EXPECT_FALSE(scopes.contains("required"));
  EXPECT_FALSE(scopes.contains("$defs"));
}

}  // namespace
}  // namespace quillet::application_api_types
