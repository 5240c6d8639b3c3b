#include "agent_task/interp/result_agreement.h"

#include <gtest/gtest.h>

#include <string>

#include "core/json/parse.h"
#include "core/json/write.h"

namespace quillet::agent_task::interp {
namespace {

Json parsed_agreement_value(const std::string& text) {
  auto value = core::json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value.has_value() ? *value : Json();
}

TEST(ResultAgreement, ReducesTheCandidateToWhatTheObservedValueConfirms) {
  struct Case {
    const char* candidate;
    const char* observed;
    bool agrees;
    const char* reduced;  // the candidate afterwards, when the two agree
  };
  const Case cases[] = {
      // Keys the encoder always writes but the raw output never stated go.
      {R"({"a":1,"memo":null,"warnings":[]})", R"({"a":1})", true, R"({"a":1})"},
      {R"({"a":1,"b":2})", R"({"a":1,"b":3})", true, R"({"a":1})"},
      {R"({"x":{"k":1,"m":2}})", R"({"x":{"k":1}})", true, R"({"x":{"k":1}})"},
      // A disagreeing array goes whole; its elements are never removed.
      {R"({"x":[1,2]})", R"({"x":[1,3]})", true, R"({})"},
      {R"({"x":[1,2],"y":"v"})", R"({"x":[1],"y":"v"})", true, R"({"y":"v"})"},
      {R"([1,{"k":1,"m":2}])", R"([1,{"k":1}])", true, R"([1,{"k":1}])"},
      {R"([])", R"([])", true, R"([])"},
      {R"({})", R"({"a":1})", true, R"({})"},
      {R"({"a":1})", R"({})", true, R"({})"},
      {R"("x")", R"("x")", true, R"("x")"},
      {R"(null)", R"(null)", true, R"(null)"},
      // Keys only the observed value holds play no part.
      {R"({"a":{"b":true}})", R"({"a":{"b":true,"c":1},"z":2})", true, R"({"a":{"b":true}})"},
      // An object facing a non-object is compared whole.
      {R"({"a":{"b":1}})", R"({"a":"text"})", true, R"({})"},
      {R"({"a":-1,"b":1.5})", R"({"a":-1,"b":1.5})", true, R"({"a":-1,"b":1.5})"},
      {R"({"a":1})", R"({"a":1.0})", true, R"({})"},
      {R"([1,2])", R"([1])", false, nullptr},
      {R"([1,2])", R"([1,3])", false, nullptr},
      {R"([1,[2,{"k":1}]])", R"([1,[2,[]]])", false, nullptr},
      {R"({"a":1})", R"([1])", false, nullptr},
      {R"([1])", R"({"0":1})", false, nullptr},
      {R"(5)", R"(5.0)", false, nullptr},
      {R"(1)", R"(true)", false, nullptr},
      {R"("x")", R"("y")", false, nullptr},
      {R"(null)", R"({})", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.candidate) + " against " + c.observed);
    Json candidate = parsed_agreement_value(c.candidate);
    const Json observed = parsed_agreement_value(c.observed);
    const Json observed_before = observed;
    EXPECT_EQ(retain_agreeing_json(candidate, observed), c.agrees);
    if (c.reduced != nullptr) {
      EXPECT_EQ(core::json::write_compact(candidate), c.reduced);
    }
    EXPECT_TRUE(core::json::json_equal(observed, observed_before));
  }
}

TEST(ResultAgreement, DeepValuesAreWalkedWithoutRecursion) {
  // Each level: {"d": [<next level>], "drop": k} facing {"d": [<next level>]}.
  constexpr int kDepth = 100000;
  Json candidate = Json::object({{"leaf", 1}});
  Json observed = Json::object({{"leaf", 1}});
  for (int level = 0; level < kDepth; ++level) {
    Json c = Json::object();
    c["drop"] = level;
    c["d"] = Json::array();
    c["d"].push_back(std::move(candidate));
    candidate = std::move(c);
    Json o = Json::object();
    o["d"] = Json::array();
    o["d"].push_back(std::move(observed));
    observed = std::move(o);
  }
  EXPECT_TRUE(retain_agreeing_json(candidate, observed));
  EXPECT_EQ(core::json::compact_len(candidate), core::json::compact_len(observed));
}

}  // namespace
}  // namespace quillet::agent_task::interp
