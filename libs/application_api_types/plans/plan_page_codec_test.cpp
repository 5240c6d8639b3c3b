// The JSON form of a page of plans and of the two plan lookup requests.
#include <gtest/gtest.h>

#include <string>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/plans/plan_request.h"
#include "application_api_types/plans/plan_requests.h"
#include "core/json/codec_io.h"
#include "core/json/write.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::expect_canonical_texts;
using test_support::expect_refusals;

constexpr const char* kPagedPlan =
    R"({"plan_id":"p","revision":"r","memo_id":"m1","owner_revision":"o","kind":"reminder","target":{"kind":"memo"},)"
    R"("time_semantics":"device_local_wall_time","alert_minutes":[],"custom_action_text":"","completion_count":0})";

TEST(PlanPageCodec, Pages) {
  expect_canonical_texts<PlanPage>({
      {R"({"items":[]})", R"({"items":[],"next_cursor":null})"},
      {R"({"items":[],"total":3})", R"({"items":[],"next_cursor":null})"},
      {R"({"items":[],"next_cursor":"c1"})", R"({"items":[],"next_cursor":"c1"})"},
      {R"([[],null])", R"({"items":[],"next_cursor":null})"},
  });
  const auto page = test_support::decode_case<PlanPage>(std::string(R"({"items":[)") + kPagedPlan + "," +
                                                        kPagedPlan + R"(],"next_cursor":"c2"})");
  ASSERT_EQ(page.items.size(), 2u);
  const std::string value_text = json::write_compact(json::to_value(page));
  EXPECT_EQ(value_text.substr(0, 10), R"({"items":[)");
  EXPECT_EQ(value_text.substr(value_text.size() - 21), R"(],"next_cursor":"c2"})");
  expect_refusals<PlanPage>({
      {"{}", "missing field `items`", "."},
      {R"({"items":null})", "invalid type: null, expected a sequence", "items"},
      {R"({"items":[{"plan_id":"p"}]})", "missing field `revision`", "items[0]"},
      {R"([[]])", "invalid length 1, expected struct PlanPage with 2 elements", "."},
      {R"("p")", "invalid type: string \"p\", expected struct PlanPage", "."},
  });
}

TEST(PlanPageCodec, Requests) {
  expect_canonical_texts<PlanPageRequest>({
      {"{}", R"({"memo_id":null,"kind":null,"limit":50,"cursor":null})"},
      {R"({"memo_id":"m1","kind":"agent","limit":5})", R"({"memo_id":"m1","kind":"agent","limit":5,"cursor":null})"},
      {R"({"memo_id":null,"kind":null,"cursor":"c1"})", R"({"memo_id":null,"kind":null,"limit":50,"cursor":"c1"})"},
      {R"([null,{"reminder":null},0,null])", R"({"memo_id":null,"kind":"reminder","limit":0,"cursor":null})"},
  });
  const std::string four_keys = "one of `memo_id`, `kind`, `limit`, `cursor`";
  expect_refusals<PlanPageRequest>({
      {R"({"memo_id":"m1","status":"due"})", "unknown field `status`, expected " + four_keys, "status"},
      {R"({"Kind":"agent"})", "unknown field `Kind`, expected " + four_keys, "Kind"},
      {R"({"kind":"task"})", "unknown variant `task`, expected `reminder` or `agent`", "kind"},
      {R"({"limit":-1})", "invalid value: integer `-1`, expected usize", "limit"},
      {R"({"limit":null})", "invalid type: null, expected usize", "limit"},
      {"[]", "invalid length 0, expected struct PlanPageRequest with 4 elements", "."},
      {R"([null,null,5])", "invalid length 3, expected struct PlanPageRequest with 4 elements", "."},
      {R"([null,null,5,null,1])", "invalid length 5, expected fewer elements in array", "."},
  });
  expect_canonical_texts<PlanRequest>({
      {R"({"plan_id":"p1","memo_id":"m1"})", R"({"memo_id":"m1","plan_id":"p1"})"},
      {R"(["m1","p1"])", R"({"memo_id":"m1","plan_id":"p1"})"},
  });
  expect_refusals<PlanRequest>({
      {R"({"memo_id":"m1"})", "missing field `plan_id`", "."},
      {R"({"memo_id":"m1","plan_id":"p1","revision":"r"})",
       "unknown field `revision`, expected `memo_id` or `plan_id`", "revision"},
      {R"(["m1"])", "invalid length 1, expected struct PlanRequest with 2 elements", "."},
      {R"(7)", "invalid type: integer `7`, expected struct PlanRequest", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
