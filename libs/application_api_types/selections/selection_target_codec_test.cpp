// The JSON form of the text a selection request addresses and of the existing selection a new link points to,
// read from buffered content as the selection action requests hold them, and from a JSON value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/selections/selection_anchors.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

// Each input decodes, from a JSON value and from buffered content, to the value given.
template <class T>
void expect_target_decodes(const std::vector<std::pair<std::string, T>>& cases) {
  for (const auto& [input, expected] : cases) {
    SCOPED_TRACE(input);
    EXPECT_EQ(test_support::decode_case<T>(input), expected);
    auto from_content = json::decode_content<T>(test_support::parse_case(input));
    ASSERT_TRUE(from_content.has_value()) << from_content.error().message;
    EXPECT_EQ(*from_content, expected);
  }
}

TEST(SelectionTargetCodec, AcceptedTargets) {
  // The decoders check the shape only: empty quotes and reversed, empty or huge ranges are the resolver's.
  expect_target_decodes<SelectionTarget>({
      {R"({"kind":"exact","quote":"abc"})", ExactSelectionTarget{"abc"}},
      {R"({"quote":"abc","kind":"exact"})", ExactSelectionTarget{"abc"}},
      {R"({"kind":"exact","quote":""})", ExactSelectionTarget{""}},
      {R"(["range",3,7])", RangeSelectionTarget{3, 7}},
      {R"({"kind":"range","start":5,"end":5})", RangeSelectionTarget{5, 5}},
      {R"({"kind":"range","start":9,"end":2})", RangeSelectionTarget{9, 2}},
      {R"({"kind":"range","start":18446744073709551615,"end":0})", RangeSelectionTarget{UINT64_MAX, 0}},
  });
  expect_target_decodes<SelectionLinkPrecondition>({
      {R"({"memo_id":"m","selection_id":"s","expected_revision":"r"})", SelectionLinkPrecondition{"m", "s", "r"}},
      {R"(["m","s","r"])", SelectionLinkPrecondition{"m", "s", "r"}},
  });
}

TEST(SelectionTargetCodec, RefusedTargets) {
  // A failure inside the chosen variant is reported at the target itself.
  test_support::expect_value_and_content_refusals<SelectionTarget>({
      {R"(["range",3])", "invalid length 1, expected struct variant SelectionTarget::Range with 2 elements", "."},
      {R"({"kind":"range","start":-1,"end":4})", "invalid value: integer `-1`, expected usize", "."},
      {R"({"kind":"range","start":1.5,"end":4})", "invalid type: floating point `1.5`, expected usize", "."},
      {R"({"kind":"exact","quote":"a","start":1})", "unknown field `start`, expected `quote`", "."},
      {R"({"kind":"existing","selection_id":"s1"})", "unknown variant `existing`, expected `exact` or `range`",
       "kind"},
      {R"({"quote":"a"})", "missing field `kind`", "."},
      {R"({"kind":"exact"})", "missing field `quote`", "."},
      {"[]", "missing field `kind`", "."},
      {R"("exact")", "invalid type: string \"exact\", expected internally tagged enum SelectionTarget", "."},
  });
  // The tail of an array form is buffered, so extra elements are counted against the variant's length.
  test_support::expect_refusals<SelectionTarget>({
      {R"(["exact","a","b"])", "invalid length 2, expected 1 element in sequence", "."},
  });
  test_support::expect_value_and_content_refusals<SelectionLinkPrecondition>({
      {R"({"memo_id":"m","selection_id":"s"})", "missing field `expected_revision`", "."},
      {R"({"memo_id":"m","selection_id":"s","expected_revision":"r","revision":"r"})",
       "unknown field `revision`, expected one of `memo_id`, `selection_id`, `expected_revision`", "revision"},
      {R"(["m","s"])", "invalid length 2, expected struct SelectionLinkPrecondition with 3 elements", "."},
      {R"(null)", "invalid type: null, expected struct SelectionLinkPrecondition", "."},
  });
  test_support::expect_content_refusals<SelectionLinkPrecondition>({
      {R"(["m","s","r","x"])", "invalid length 4, expected 3 elements in sequence", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
