#include "application_api_types/views/view_actions.h"

#include <gtest/gtest.h>

#include "application_api_types/contract.h"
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

std::string canonical_with(const std::string& action) {
  return R"({"action":)" + action + R"(,"expected_revision":"r","idempotency_key":"k","scope_id":"s"})";
}

// The unknown-kind text lists all 28 kinds; the argument error carries its first 256 characters.
const std::string kUnknownSort =
    std::string(
        "unknown variant `Sort`, expected one of `document_search_mode`, `document_search_step`, "
        "`document_search_pick`, `document_search_results`, `activity`, `document_sidebar`, "
        "`document_panel`, `text_layer`, `menu`, `history_match`, `attachment_selection`, `inbox_period`, "
        "`inbox_date`, `search`, `labels`, `shared_folder_scope`, `date_filter`, `period`, `shift_period`, "
        "`completion`, `reset`, `sort`, `direction`, `schedule_kind`, `pin_folder`, `section_order`, "
        "`expand`, `reveal`")
        .substr(0, 256);

struct ActionCase {
  std::string action;
  std::string canonical;  // empty: refused
  std::string error = "";
  std::string path = "action";
};

void expect_action_cases(const std::vector<ActionCase>& cases) {
  std::vector<std::string> texts;
  texts.reserve(cases.size() * 2);
  std::vector<test_support::NormaliserCase> rows;
  for (const ActionCase& c : cases) {
    texts.push_back(update_with(c.action));
    const char* request = texts.back().c_str();
    if (c.canonical.empty()) {
      rows.push_back({request, nullptr, c.error.c_str(), c.path.c_str()});
    } else {
      texts.push_back(canonical_with(c.canonical));
      rows.push_back({request, texts.back().c_str()});
    }
  }
  for (const test_support::NormaliserCase& row : rows)
    expect_normaliser_cases(&normalise_request<ViewUpdateRequest>, {row});
}

TEST(ViewActions, AcceptedAndCanonical) {
  expect_action_cases({
      {R"({"kind":"reset"})", R"({"kind":"reset"})"},
      {R"({"kind":"reset","extra":1})", R"({"kind":"reset"})"},
      {R"(["reset"])", R"({"kind":"reset"})"},
      {R"({"kind":"inbox_date"})", R"({"date":null,"kind":"inbox_date"})"},
      {R"({"kind":"inbox_date","date":null})", R"({"date":null,"kind":"inbox_date"})"},
      {R"({"kind":"schedule_kind"})", R"({"kind":"schedule_kind","schedule_kind":null})"},
      {R"({"sort":"name","kind":"sort"})", R"({"kind":"sort","sort":"name"})"},
      {R"({"kind":"document_search_pick","index":0})", R"({"index":0,"kind":"document_search_pick"})"},
      {R"(["attachment_selection",["a1"],true])",
       R"({"attachment_ids":["a1"],"kind":"attachment_selection","selected":true})"},
      {R"({"kind":"labels","tag_ids":[],"category_ids":[]})", R"({"category_ids":[],"kind":"labels","tag_ids":[]})"},
      {R"({"kind":"reveal","item":{"kind":"folder","folder_id":"f1"}})",
       R"({"item":{"folder_id":"f1","kind":"folder"},"kind":"reveal"})"},
      {R"({"kind":"section_order","section":"pinned","items":[]})",
       R"({"items":[],"kind":"section_order","section":"pinned"})"},
      {R"({"kind":"shared_folder_scope","scope":{"kind":"local","x":1}})",
       R"({"kind":"shared_folder_scope","scope":{"kind":"local"}})"},
      {R"({"kind":"text_layer","text_layer":{"processed":null}})", R"({"kind":"text_layer","text_layer":"processed"})"},
  });
}

TEST(ViewActions, Refused) {
  expect_action_cases({
      {R"({"kind":"sort","sort":"name","extra":1})", "", "unknown field `extra`, expected `sort`"},
      {R"({"kind":"Sort","sort":"name"})", "", kUnknownSort.c_str(), "action.kind"},
      {R"({"kind":7})", "", "invalid type: integer `7`, expected variant identifier", "action.kind"},
      {R"({"sort":"name"})", "", "missing field `kind`"},
      {"[]", "", "missing field `kind`"},
      {R"("reset")", "", "invalid type: string \"reset\", expected internally tagged enum ViewAction"},
      {R"(["reset",1])", "", "invalid length 1, expected 0 elements in sequence"},
      {R"({"kind":"pin_folder","folder_id":"f1"})", "", "missing field `pinned`"},
      {R"({"kind":"pin_folder","pinned":true})", "", "missing field `folder_id`"},
      {R"({"kind":"document_search_pick","index":-1})", "", "invalid value: integer `-1`, expected usize"},
      {R"({"kind":"document_search_pick","index":1.5})", "", "invalid type: floating point `1.5`, expected usize"},
      {R"(["attachment_selection",["a1"]])", "",
       "invalid length 1, expected struct variant ViewAction::AttachmentSelection with 2 elements"},
      {R"(["attachment_selection",["a1"],true,1])", "", "invalid length 3, expected 2 elements in sequence"},
      {R"(["menu",true,1])", "", "invalid length 2, expected 1 element in sequence"},
      {R"({"kind":"reveal","item":{"kind":"memo","folder_id":"f1"}})", "",
       "unknown field `folder_id`, expected `memo_id`"},
      {R"({"kind":"reveal","item":{"kind":"file","file_id":"f1"}})", "",
       "unknown variant `file`, expected `memo` or `folder`"},
      {R"({"kind":"reveal","item":5})", "", "invalid type: integer `5`, expected internally tagged enum FolderItem"},
  });
}

TEST(ViewActions, RequestShape) {
  const std::string sort = R"({"kind":"sort","sort":"name"})";
  expect_normaliser_cases(
      &normalise_request<ViewUpdateRequest>,
      {
          {(R"(["s","r",)" + sort + R"(,"k"])").c_str(), canonical_with(sort).c_str()},
          {(R"(["s","r",)" + sort + R"(,"k",1])").c_str(), nullptr,
           "invalid length 5, expected fewer elements in array"},
          {R"(["s","r"])", nullptr, "invalid length 2, expected struct ViewUpdateRequest with 4 elements"},
          {R"({"expected_revision":"r","idempotency_key":"k"})", nullptr, "missing field `scope_id`"},
          {(R"({"scope_id":"s","expected_revision":null,"action":)" + sort + R"(,"idempotency_key":"k"})").c_str(),
           nullptr, "invalid type: null, expected a string", "expected_revision"},
          // "aaa" sorts before "action": the unknown member is met first.
          {R"({"scope_id":"s","expected_revision":"r","aaa":1,"action":5,"idempotency_key":"k"})", nullptr,
           "unknown field `aaa`, expected one of `scope_id`, `expected_revision`, `action`, `idempotency_key`", "aaa"},
          {(R"(["s","r",["Sort"],"k"])"), nullptr, kUnknownSort.c_str(), "[2][0]"},
          {"null", nullptr, "invalid type: null, expected struct ViewUpdateRequest"},
      });
  // The unknown-kind text is cut at 256 characters: a one-character kind breaks off inside `inbox_period`.
  const auto refused = normalise_request<ViewUpdateRequest>(*json::parse(update_with(R"({"kind":"x"})")));
  ASSERT_FALSE(refused.has_value());
  const std::string text = refused.error().details["argument_error"];
  EXPECT_EQ(text.size(), 256u);
  EXPECT_EQ(text.substr(text.size() - 7), "`inbox_");
  test_support::expect_round_trip(ViewUpdateRequest{"s", "r", ViewAction{LabelsAction{{"t"}, {"c"}}}, "k"});
}

TEST(ViewActions, Schema) {
  const json::Json schema = json::root_schema<ViewUpdateRequest>();
  EXPECT_EQ(schema["required"], *json::parse(R"(["scope_id","expected_revision","action","idempotency_key"])"));
  EXPECT_EQ(schema["properties"]["action"], *json::parse(R"({"$ref":"#/$defs/ViewAction"})"));
  const json::Json& kinds = schema["$defs"]["ViewAction"]["oneOf"];
  ASSERT_EQ(kinds.size(), 28u);
  EXPECT_EQ(kinds[24]["required"], *json::parse(R"(["kind","folder_id","pinned"])"));
  EXPECT_EQ(kinds[12]["required"], *json::parse(R"(["kind"])"));
  EXPECT_EQ(kinds[12]["properties"]["date"], *json::parse(R"({"type":["string","null"]})"));
  EXPECT_EQ(kinds[23]["properties"]["schedule_kind"],
            *json::parse(R"({"anyOf":[{"$ref":"#/$defs/ViewScheduleKind"},{"type":"null"}]})"));
  EXPECT_EQ(kinds[20], *json::parse(R"({"type":"object","additionalProperties":false,)"
                                    R"("properties":{"kind":{"type":"string","const":"reset"}},"required":["kind"]})"));
  EXPECT_EQ(kinds[25]["properties"]["items"],
            *json::parse(R"({"type":"array","items":{"$ref":"#/$defs/FolderItem"}})"));
  EXPECT_EQ(kinds[2]["properties"]["index"], *json::parse(R"({"type":"integer","format":"uint","minimum":0})"));
}

}  // namespace
}  // namespace quillet::application_api_types
