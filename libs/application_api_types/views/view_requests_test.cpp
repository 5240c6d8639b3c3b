#include "application_api_types/views/view_requests.h"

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

std::string open_with(const std::string& target) {
  return R"({"scope_id":"s","expected_revision":"r","target":)" + target + R"(,"idempotency_key":"k"})";
}

std::string opened(const std::string& target) {
  return R"({"expected_revision":"r","idempotency_key":"k","scope_id":"s","target":)" + target + "}";
}

TEST(ViewRequests, ListAndGet) {
  expect_normaliser_cases(
      &normalise_request<ViewsListRequest>,
      {
          {"{}", R"({"cursor":null,"limit":null})"},
          {R"({"limit":0})", R"({"cursor":null,"limit":0})"},
          {R"({"limit":-1})", nullptr, "invalid value: integer `-1`, expected usize", "limit"},
          {R"({"limit":2.5})", nullptr, "invalid type: floating point `2.5`, expected usize", "limit"},
          {"null", nullptr, "invalid type: null, expected struct ViewsListRequest"},
          {R"({"page":1})", nullptr, "unknown field `page`, expected `cursor` or `limit`", "page"},
      });
  expect_normaliser_cases(&normalise_request<ViewGetRequest>,
                          {
                              {R"({"scope_id":"s"})", R"({"expected_revision":null,"scope_id":"s"})"},
                              {R"(["s",null])", R"({"expected_revision":null,"scope_id":"s"})"},
                              {R"(["s"])", nullptr, "invalid length 1, expected struct ViewGetRequest with 2 elements"},
                              {R"({"expected_revision":"r"})", nullptr, "missing field `scope_id`"},
                              {R"({"scope_id":"s","extra":1})", nullptr,
                               "unknown field `extra`, expected `scope_id` or `expected_revision`", "extra"},
                              {R"("s")", nullptr, "invalid type: string \"s\", expected struct ViewGetRequest"},
                          });
}

TEST(ViewRequests, NavigationOpen) {
  expect_normaliser_cases(
      &normalise_request<NavigationOpenRequest>,
      {
          {open_with(R"({"kind":"memo","memo_id":"m"})").c_str(),
           opened(R"({"instance_date":null,"kind":"memo","memo_id":"m","plan_id":null})").c_str()},
          {open_with(R"({"kind":"selection","memo_id":"m","selection_id":"x","expected_revision":"q"})").c_str(),
           opened(
               R"({"expected_revision":"q","kind":"selection","memo_id":"m","selection_id":"x","text_layer":"source"})")
               .c_str()},
          {open_with(R"({"kind":"back","extra":1})").c_str(), opened(R"({"kind":"back"})").c_str()},
          {open_with(R"(["history","c"])").c_str(), opened(R"({"choice_id":"c","kind":"history"})").c_str()},
          {open_with(R"({"kind":"memo","memo_id":"m","x":1})").c_str(), nullptr,
           "unknown field `x`, expected one of `memo_id`, `plan_id`, `instance_date`", "target"},
          {open_with(R"({"kind":"report","report_id":"p"})").c_str(), nullptr, "missing field `expected_revision`",
           "target"},
          {open_with(R"({"kind":"tab"})").c_str(), nullptr,
           "unknown variant `tab`, expected one of `report`, `selection`, `memo`, `notification`, `history`, `back`, "
           "`forward`, `close`",
           "target.kind"},
          {open_with(R"(["memo","m"])").c_str(), nullptr,
           "invalid length 1, expected struct variant NavigationTarget::Memo with 3 elements", "target"},
          {open_with("null").c_str(), nullptr, "invalid type: null, expected internally tagged enum NavigationTarget",
           "target"},
          // "aaa" sorts before "target"; with both scope_id and idempotency_key missing the first is named.
          {R"({"aaa":1,"target":5})", nullptr,
           "unknown field `aaa`, expected one of `scope_id`, `expected_revision`, `target`, `idempotency_key`", "aaa"},
          {R"({"expected_revision":"r","target":{"kind":"close"}})", nullptr, "missing field `scope_id`"},
          {"[]", nullptr, "invalid length 0, expected struct NavigationOpenRequest with 4 elements"},
      });
}

TEST(ViewRequests, ResultsAndSchemas) {
  const ViewSummary view{"s", "v", "W", "r", ViewScreen::Navigation};
  test_support::expect_round_trip(ViewsPage{{view}, "c"});
  test_support::expect_round_trip(
      NavigationOpenRequest{"s", "r", NavigationTarget{MemoNavigationTarget{"m", "p", "d"}}, "k"});

  const json::Json open = json::root_schema<NavigationOpenRequest>();
  EXPECT_EQ(open["properties"]["scope_id"]["description"].get<std::string>().size(), 265u);
  EXPECT_EQ(open["properties"]["expected_revision"]["description"].get<std::string>().size(), 128u);
  EXPECT_FALSE(open["properties"]["idempotency_key"].contains("description"));
  EXPECT_TRUE(open["$defs"].contains("TextLayer"));
  EXPECT_TRUE(open["$defs"].contains("NavigationTarget"));

  const json::Json get = json::root_schema<ViewGetRequest>();
  EXPECT_EQ(get["required"], *json::parse(R"(["scope_id"])"));
  EXPECT_EQ(get["properties"]["expected_revision"]["description"].get<std::string>().size(), 111u);
  const json::Json list = json::root_schema<ViewsListRequest>();
  EXPECT_FALSE(list.contains("required"));
  EXPECT_FALSE(list.contains("$defs"));
  const json::Json snapshot = json::root_schema<ViewSnapshot>();
  EXPECT_EQ(snapshot["required"], *json::parse(R"(["scope","state"])"));
  EXPECT_EQ(snapshot["properties"]["state"], *json::parse(R"({"$ref":"#/$defs/ViewState"})"));
  EXPECT_EQ(json::root_schema<ViewsPage>()["properties"]["items"]["items"]["$ref"], "#/$defs/ViewSummary");
}

}  // namespace
}  // namespace quillet::application_api_types
