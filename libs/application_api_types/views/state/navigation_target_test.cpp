#include "application_api_types/views/state/navigation_target.h"

#include <gtest/gtest.h>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/views/state/view_operation_result.h"
#include "core/json/codec_io.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

// The target as the member of a request, where its errors are reported.
struct NavigationTargetHolder {
  NavigationTarget target;
  bool operator==(const NavigationTargetHolder&) const = default;
};
const json::RecordSpec& describe(const NavigationTargetHolder*) {
  static const auto spec = json::record<NavigationTargetHolder>("NavigationTargetHolder", json::closed)
                               .field<&NavigationTargetHolder::target>("target")
                               .build();
  return spec;
}

NavigationTarget target_of(const std::string& target) {
  return test_support::decode_case<NavigationTargetHolder>(R"({"target":)" + target + "}").target;
}

TEST(NavigationTargets, Accepted) {
  EXPECT_EQ(target_of(R"({"kind":"back","memo_id":"m"})"), NavigationTarget(BackNavigationTarget{}));
  EXPECT_EQ(target_of(R"({"kind":"memo","memo_id":"m"})"), NavigationTarget(MemoNavigationTarget{"m", {}, {}}));
  EXPECT_EQ(target_of(R"({"kind":"memo","memo_id":"m","plan_id":null})"),
            NavigationTarget(MemoNavigationTarget{"m", {}, {}}));
  EXPECT_EQ(target_of(R"({"kind":"selection","memo_id":"m","selection_id":"s","expected_revision":"r"})"),
            NavigationTarget(SelectionNavigationTarget{"m", "s", "r", TextLayer::Source}));
  EXPECT_EQ(target_of(R"({"kind":"selection","memo_id":"m","selection_id":"s","expected_revision":"r",)"
                      R"("text_layer":{"processed":null}})"),
            NavigationTarget(SelectionNavigationTarget{"m", "s", "r", TextLayer::Processed}));
  EXPECT_EQ(target_of(R"(["memo","m",null,null])"), NavigationTarget(MemoNavigationTarget{"m", {}, {}}));
  EXPECT_EQ(target_of(R"(["selection","m","s","r"])"),
            NavigationTarget(SelectionNavigationTarget{"m", "s", "r", TextLayer::Source}));
  EXPECT_EQ(target_of(R"(["back"])"), NavigationTarget(BackNavigationTarget{}));
  EXPECT_EQ(target_of(R"({"kind":"memo","memo_id":"","plan_id":"p","instance_date":"not a date"})"),
            NavigationTarget(MemoNavigationTarget{"", "p", "not a date"}));
  const NavigationTarget memo = MemoNavigationTarget{"m", {}, {}};
  EXPECT_EQ(json::to_value(memo),
            (json::Json{{"kind", "memo"}, {"memo_id", "m"}, {"plan_id", nullptr}, {"instance_date", nullptr}}));
  test_support::expect_round_trip(NavigationTarget(SelectionNavigationTarget{"m", "s", "r", TextLayer::Processed}));
  test_support::expect_round_trip(NavigationTarget(CloseNavigationTarget{}));
}

TEST(NavigationTargets, Refused) {
  const auto in_target = [](const std::string& target) { return R"({"target":)" + target + "}"; };
  constexpr const char* kVariants =
      "one of `report`, `selection`, `memo`, `notification`, `history`, `back`, `forward`, `close`";
  test_support::expect_refusals<NavigationTargetHolder>({
      {in_target(R"({"kind":"Memo","memo_id":"m"})"), std::string("unknown variant `Memo`, expected ") + kVariants,
       "target.kind"},
      {in_target(R"({"kind":" memo","memo_id":"m"})"), std::string("unknown variant ` memo`, expected ") + kVariants,
       "target.kind"},
      {in_target(R"({"kind":5})"), "invalid type: integer `5`, expected variant identifier", "target.kind"},
      {in_target("{}"), "missing field `kind`", "target"},
      {in_target("[]"), "missing field `kind`", "target"},
      {in_target(R"({"kind":"report","report_id":"r"})"), "missing field `expected_revision`", "target"},
      {in_target(R"({"kind":"history","choice_id":"c","label":"l"})"), "unknown field `label`, expected `choice_id`",
       "target"},
      {in_target(R"({"kind":"report","aaa":1,"report_id":7})"),
       "unknown field `aaa`, expected `report_id` or `expected_revision`", "target"},
      {in_target(R"({"kind":"report","zzz":1,"report_id":7})"), "invalid type: integer `7`, expected a string",
       "target"},
      {in_target(R"({"kind":"notification","notification_id":"n","expected_revision":null})"),
       "invalid type: null, expected a string", "target"},
      {in_target(R"({"kind":"memo","memo_id":"m","plan_id":5})"), "invalid type: integer `5`, expected a string",
       "target"},
      {in_target(R"({"kind":"selection","memo_id":"m","selection_id":"s","expected_revision":"r","text_layer":"x"})"),
       "unknown variant `x`, expected `source` or `processed`", "target"},
      {in_target(R"({"kind":"selection","memo_id":"m","page":1})"),
       "unknown field `page`, expected one of `memo_id`, `selection_id`, `expected_revision`, `text_layer`",
       "target"},
      {in_target(R"(["memo","m"])"), "invalid length 1, expected struct variant NavigationTarget::Memo with 3 elements",
       "target"},
      {in_target(R"(["report"])"),
       "invalid length 0, expected struct variant NavigationTarget::Report with 2 elements", "target"},
      {in_target(R"(["back",1])"), "invalid length 1, expected 0 elements in sequence", "target"},
      {in_target(R"(["history","a","b"])"), "invalid length 2, expected 1 element in sequence", "target"},
      {in_target(R"(["Back"])"), std::string("unknown variant `Back`, expected ") + kVariants, "target[0]"},
      {in_target(R"("memo")"), "invalid type: string \"memo\", expected internally tagged enum NavigationTarget",
       "target"},
      {in_target("null"), "invalid type: null, expected internally tagged enum NavigationTarget", "target"},
  });
}

TEST(NavigationTargets, Schema) {
  const json::Json document = json::root_schema<NavigationTargetHolder>();
  const json::Json& target = document["$defs"]["NavigationTarget"];
  ASSERT_EQ(target.size(), 1u);
  const json::Json& variants = target["oneOf"];
  ASSERT_EQ(variants.size(), 8u);
  EXPECT_EQ(variants[0]["required"], json::Json::array({"kind", "report_id", "expected_revision"}));
  EXPECT_EQ(variants[1]["required"], json::Json::array({"kind", "memo_id", "selection_id", "expected_revision"}));
  EXPECT_EQ(variants[1]["properties"]["text_layer"],
            (json::Json{{"$ref", "#/$defs/TextLayer"}, {"default", "source"}}));
  EXPECT_EQ(variants[2]["required"], json::Json::array({"kind", "memo_id"}));
  EXPECT_EQ(variants[2]["properties"]["plan_id"], (json::Json{{"type", json::Json::array({"string", "null"})}}));
  EXPECT_EQ(variants[4]["required"], json::Json::array({"kind", "choice_id"}));
  for (std::size_t i : {5u, 6u, 7u}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(variants[i]["required"], json::Json::array({"kind"}));
    EXPECT_EQ(variants[i]["additionalProperties"], false);
    EXPECT_EQ(variants[i]["properties"].size(), 1u);
    EXPECT_EQ(variants[i]["type"], "object");
  }
  EXPECT_EQ(variants[7]["properties"]["kind"], (json::Json{{"type", "string"}, {"const", "close"}}));
}

TEST(ViewOperationResults, Schema) {
  const json::Json result = json::root_schema<ViewOperationResult>();
  EXPECT_EQ(result["additionalProperties"], false);
  EXPECT_EQ(result["required"], json::Json::array({"operation_id", "status", "scope"}));
  EXPECT_EQ(result["properties"]["status"], (json::Json{{"$ref", "#/$defs/ViewOperationStatus"}}));
  EXPECT_EQ(result["properties"]["scope"], (json::Json{{"$ref", "#/$defs/ViewSummary"}}));
  EXPECT_EQ(result["$defs"]["ViewOperationStatus"], (json::Json{{"type", "string"}, {"enum", {"applied_to_view"}}}));
  EXPECT_EQ(result["$defs"]["ViewSummary"]["required"],
            json::Json::array({"scope_id", "view_id", "label", "revision", "screen"}));
  test_support::expect_round_trip(
      ViewOperationResult{"op", ViewOperationStatus::AppliedToView, {"s", "v", "l", "r", ViewScreen::History}});
  test_support::expect_refusals<ViewOperationResult>({
      {R"({"operation_id":"op","status":"applied","scope":{"scope_id":"s","view_id":"v","label":"l","revision":"r",)"
       R"("screen":"history"}})",
       "unknown variant `applied`, expected `applied_to_view`", "status"},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
