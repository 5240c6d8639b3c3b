#include <gtest/gtest.h>

#include <string>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/views/state/navigation_target.h"
#include "application_api_types/views/view_requests.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

std::string open_request_with(const std::string& target) {
  return R"({"scope_id":"nav","expected_revision":"r1","target":)" + target + R"(,"idempotency_key":"k"})";
}

// Each target as the `target` of a request: absent and null optional texts both mean not given, the text layer
// defaults to the source layer, and the positional form gives the fields in declaration order.
TEST(NavigationTargetCodec, ReadsObjectAndPositionalForms) {
  const std::string memo_plain = R"({"kind":"memo","memo_id":"m","plan_id":null,"instance_date":null})";
  test_support::expect_canonical_texts<NavigationOpenRequest>({
      {open_request_with(R"({"kind":"memo","memo_id":"m"})"), open_request_with(memo_plain)},
      {open_request_with(R"({"kind":"memo","memo_id":"m","plan_id":null,"instance_date":null})"),
       open_request_with(memo_plain)},
      {open_request_with(R"(["memo","m",null,"d1"])"),
       open_request_with(R"({"kind":"memo","memo_id":"m","plan_id":null,"instance_date":"d1"})")},
      {open_request_with(R"({"kind":"selection","memo_id":"m","selection_id":"s","expected_revision":"r"})"),
       open_request_with(
           R"({"kind":"selection","memo_id":"m","selection_id":"s","expected_revision":"r","text_layer":"source"})")},
      {open_request_with(R"(["selection","m","s","r","processed"])"),
       open_request_with(
           R"({"kind":"selection","memo_id":"m","selection_id":"s","expected_revision":"r",)"
           R"("text_layer":"processed"})")},
      {open_request_with(R"(["notification","n",""])"),
       open_request_with(R"({"kind":"notification","notification_id":"n","expected_revision":""})")},
      {open_request_with(R"({"kind":"forward","memo_id":"m"})"), open_request_with(R"({"kind":"forward"})")},
      {open_request_with(R"(["close"])"), open_request_with(R"({"kind":"close"})")},
      {R"(["nav","r1",["history","c"],"k"])", open_request_with(R"({"kind":"history","choice_id":"c"})")},
  });
}

TEST(NavigationTargetCodec, RefusesWithTheTargetsTexts) {
  test_support::expect_refusals<NavigationOpenRequest>({
      {open_request_with(R"({"kind":"selection","memo_id":"m","selection_id":"s","expected_revision":"r",)"
                         R"("text_layer":null})"),
       "invalid type: null, expected string or map", "target"},
      {open_request_with(R"({"kind":"selection","memo_id":"m","selection_id":"s"})"),
       "missing field `expected_revision`", "target"},
      {open_request_with(R"({"kind":"selection","expected_revision":"r"})"), "missing field `memo_id`", "target"},
      {open_request_with(R"({"kind":"report","report_id":"r","expected_revision":5})"),
       "invalid type: integer `5`, expected a string", "target"},
      {open_request_with(R"({"kind":"history","choice_id":"c","memo_id":"m"})"),
       "unknown field `memo_id`, expected `choice_id`", "target"},
      {open_request_with(R"({"kind":"notification","notification_id":"n","expected_revision":"r","x":1})"),
       "unknown field `x`, expected `notification_id` or `expected_revision`", "target"},
      {open_request_with(R"({"kind":2,"memo_id":"m"})"), "invalid type: integer `2`, expected variant identifier",
       "target.kind"},
      {open_request_with(R"({"memo_id":"m"})"), "missing field `kind`", "target"},
      {open_request_with(R"("back")"), "invalid type: string \"back\", expected internally tagged enum NavigationTarget",
       "target"},
      {open_request_with(R"(["close",1])"), "invalid length 1, expected 0 elements in sequence", "target"},
      {open_request_with(R"(["selection","m","s"])"),
       "invalid length 2, expected struct variant NavigationTarget::Selection with 4 elements", "target"},
      {open_request_with(R"(["selection","m","s","r","source","x"])"),
       "invalid length 5, expected 4 elements in sequence", "target"},
      {open_request_with(R"(["memo","m",null,null,null])"), "invalid length 4, expected 3 elements in sequence",
       "target"},
      {R"({"scope_id":"nav","expected_revision":"r1","target":{"kind":"close"},"idempotency_key":"k","zone":1})",
       "unknown field `zone`, expected one of `scope_id`, `expected_revision`, `target`, `idempotency_key`", "zone"},
      {R"({"scope_id":"nav","expected_revision":"r1","target":{"kind":"close"}})", "missing field `idempotency_key`",
       "."},
  });
  // Read straight from text, a second tag or a repeated body key is refused.
  test_support::expect_duplicate_key_in_text<NavigationOpenRequest>(
      open_request_with(R"({"kind":"back","kind":"close"})"), "kind");
  test_support::expect_duplicate_key_in_text<NavigationOpenRequest>(
      open_request_with(R"({"kind":"history","choice_id":"a","choice_id":"b"})"), "choice_id");
}

}  // namespace
}  // namespace quillet::application_api_types
