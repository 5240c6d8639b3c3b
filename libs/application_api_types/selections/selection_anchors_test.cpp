#include "application_api_types/selections/selection_anchors.h"

#include <gtest/gtest.h>

#include "core/json/codec_io.h"
#include "core/json/parse.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

template <class T>
void expect_decodes(const char* text, const T& expected) {
  SCOPED_TRACE(text);
  const auto decoded = json::decode_value<T>(*json::parse(text));
  ASSERT_TRUE(decoded.has_value()) << decoded.error().message;
  EXPECT_EQ(*decoded, expected);
}

template <class T>
void expect_refused(const char* text, std::string_view error) {
  SCOPED_TRACE(text);
  const auto decoded = json::decode_value<T>(*json::parse(text));
  ASSERT_FALSE(decoded.has_value());
  EXPECT_EQ(decoded.error().message, error);
}

TEST(SelectionTargets, DecodeByKindAnywhereInTheObject) {
  expect_decodes<SelectionTarget>(R"({"kind":"range","start":4,"end":9})", RangeSelectionTarget{4, 9});
  expect_decodes<SelectionTarget>(R"({"start":9,"end":4,"kind":"range"})", RangeSelectionTarget{9, 4});
  expect_decodes<SelectionTarget>(R"({"kind":"exact","quote":""})", ExactSelectionTarget{""});
  expect_decodes<SelectionTarget>(R"(["range",4,9])", RangeSelectionTarget{4, 9});
  expect_decodes<SelectionTarget>(R"(["exact","x"])", ExactSelectionTarget{"x"});
  test_support::expect_round_trip(SelectionTarget{RangeSelectionTarget{0, 7}});
  test_support::expect_round_trip(SelectionTarget{ExactSelectionTarget{"quote"}});
}

TEST(SelectionTargets, Refusals) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {R"({"start":4,"end":9})", "missing field `kind`"},
      {R"({"kind":"range","start":4})", "missing field `end`"},
      {R"({"kind":"exact","quote":"x","start":1})", "unknown field `start`, expected `quote`"},
      {R"({"kind":"word","quote":"x"})", "unknown variant `word`, expected `exact` or `range`"},
      {R"({"kind":true})", "invalid type: boolean `true`, expected variant identifier"},
      {R"({"kind":"exact","quote":null})", "invalid type: null, expected a string"},
      {R"({"kind":"range","start":-1,"end":2})", "invalid value: integer `-1`, expected usize"},
      {R"({"kind":"range","start":1.5,"end":2})", "invalid type: floating point `1.5`, expected usize"},
      {"[]", "missing field `kind`"},
      {R"(["range",4])", "invalid length 1, expected struct variant SelectionTarget::Range with 2 elements"},
      {"7", "invalid type: integer `7`, expected internally tagged enum SelectionTarget"},
  };
  for (const auto& c : cases) expect_refused<SelectionTarget>(c.text, c.error);
}

TEST(SelectionAnchors, OpenAndClosedRecords) {
  // Open records drop members they do not know; closed ones refuse them.
  expect_decodes<SourceSpan>(R"({"start":1,"end":2,"x":0})", SourceSpan{1, 2});
  expect_decodes<SelectionLinkTarget>(R"({"memo_id":"m","selection_id":"s","revision":"r","x":0})",
                                      SelectionLinkTarget{"m", "s", "r"});
  expect_refused<SelectionLinkPrecondition>(
      R"({"memo_id":"m","selection_id":"s","expected_revision":"r","x":0})",
      "unknown field `x`, expected one of `memo_id`, `selection_id`, `expected_revision`");
  expect_refused<SelectionLinkPrecondition>(R"(["m","s"])",
                                            "invalid length 2, expected struct SelectionLinkPrecondition with 3 "
                                            "elements");
  expect_refused<CommentMessage>(R"({"id":"c","text":"t","x":0})",
                                 "unknown field `x`, expected one of `id`, `text`, `author`");
  expect_refused<CommentMessage>(R"({"id":"c","text":"t","author":"user"})",
                                 "unknown variant `user`, expected `me` or `ai`");
  expect_decodes<CommentMessage>(R"({"id":"c","text":"t","author":null})", CommentMessage{"c", "t", std::nullopt});
  EXPECT_FALSE(json::to_value(CommentMessage{"c", "t", std::nullopt}).contains("author"));
  test_support::expect_round_trip(CommentMessage{"c", "t", CommentAuthor::Ai});
  test_support::expect_round_trip(SelectionLinkPrecondition{"m", "s", "r"});
}

TEST(SelectionAnchors, Schemas) {
  const json::Json target = json::root_schema<SelectionTarget>();
  ASSERT_EQ(target["oneOf"].size(), 2u);
  EXPECT_EQ(target["oneOf"][0]["required"], json::Json::array({"kind", "quote"}));
  EXPECT_EQ(target["oneOf"][1]["required"], json::Json::array({"kind", "start", "end"}));
  EXPECT_EQ(target["oneOf"][1]["properties"]["start"]["format"], "uint");
  const json::Json message = json::root_schema<CommentMessage>();
  EXPECT_EQ(message["required"], json::Json::array({"id", "text"}));
  EXPECT_EQ(message["additionalProperties"], false);
  EXPECT_FALSE(json::root_schema<SourceSpan>().contains("additionalProperties"));
}

}  // namespace
}  // namespace quillet::application_api_types
