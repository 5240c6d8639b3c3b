#include "agent_task/interp/completed.h"

#include <gtest/gtest.h>

#include "core/json/parse.h"

namespace quillet::agent_task::interp {
namespace {

Json completed_json(const char* text) { return *core::json::parse(text); }

TEST(JsonValueBrief, EachKindOfValue) {
  struct Case {
    const char* value;
    const char* brief;
  };
  const Case cases[] = {
      {"null", "null"},
      {"true", "true"},
      {"false", "false"},
      {"5", "5"},
      {"-3", "-3"},
      {"1.5", "1.5"},
      {"2.0", "2.0"},
      {R"("x y")", "«x y»"},
      {R"("")", "«»"},
      {"[1]", "[1 items]"},
      {"[]", "[0 items]"},
      {R"([{"a":1},2,3])", "[3 items]"},
      {R"({"b":1,"a":[2,{"c":null}]})", R"({"a":[2,{"c":null}],"b":1})"},
      {"{}", "{}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(json_value_brief(completed_json(c.value)), c.brief);
  }
}

TEST(ResultMemberEntries, KeysInByteOrderWithoutCitationsAndReasonUpToTheCount) {
  struct Case {
    const char* object;
    std::size_t count;
    std::vector<std::string> entries;
  };
  const Case cases[] = {
      {R"({"b":"x","a":2,"reason":"r"})", 3, {"a=2", "b=«x»"}},
      {R"({"citations":[],"reason":"r"})", 3, {}},
      {R"({"a":1,"b":2,"c":3,"d":4})", 3, {"a=1", "b=2", "c=3"}},
      {R"({"a":1,"b":2})", 0, {}},
      {R"({"list":[1],"text":""})", 3, {"list=[1 items]", "text=«»"}},
      {R"({"Reason":1,"citation":2,"reason":3})", 3, {"Reason=1", "citation=2"}},
      {R"({"B":1,"a":{"z":1,"y":2}})", 3, {"B=1", R"(a={"y":2,"z":1})"}},
      {R"([1,2])", 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    const Json object = completed_json(c.object);
    ResultMemberEntries entries(object, c.count);
    std::vector<std::string> got;
    for (std::size_t k = 0; k < 10; ++k) {
      if (auto entry = entries.next()) got.push_back(*entry);
    }
    EXPECT_EQ(got, c.entries);
  }
  // Once the count is used up, the iterator stays there even though members remain.
  const Json four = completed_json(R"({"a":1,"b":2,"c":3,"d":4})");
  ResultMemberEntries entries(four, 3);
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(entries.next().has_value());
  EXPECT_FALSE(entries.next().has_value());
  EXPECT_FALSE(entries.next().has_value());
}

TEST(FailedStepPrefix, LabelAndOutputNameAsAJsonString) {
  struct Case {
    std::optional<std::string_view> tool;
    std::string_view output;
    std::string prefix;
  };
  const Case cases[] = {
      {"lookup", "memo", R"(FAILED (tool lookup, out="memo"): )"},
      {std::nullopt, "memo", R"(FAILED (agent, out="memo"): )"},
      {"t", "", R"(FAILED (tool t, out=""): )"},
      {"t", "a\"b\\c\nd", R"(FAILED (tool t, out="a\"b\\c\nd"): )"},
      {"t", std::string_view("\b\f\r\t\x01\x1f\0", 7), R"(FAILED (tool t, out="\b\f\r\t\u0001\u001f\u0000"): )"},
      {"t", "é/\x7f", "FAILED (tool t, out=\"é/\x7f\"): "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    EXPECT_EQ(failed_step_prefix(c.tool, c.output), c.prefix);
  }
  EXPECT_EQ(failed_step_prefix("lookup", "memo").size(), 34u);
}

TEST(FailedStepPrefix, LaterSuccessRelabelsTheLinesOfItsOwnFailures) {
  const std::string recovered =
      R"(RECOVERED (tool lookup, out="memo"): a later native execution succeeded; original failed attempt retained in history.)";
  struct Case {
    const char* name;
    std::optional<std::string_view> tool;
    std::string_view output;
    std::vector<std::string> after;
  };
  const std::vector<std::string> before = {
      R"(FAILED (tool lookup, out="memo"): not found)", R"(FAILED (tool lookup, out="memo2"): other output)",
      R"(FAILED (agent, out="memo"): agent failure)",   R"(ok (tool lookup, out="memo"))",
      R"(FAILED (tool lookup, out="memo"): )",
  };
  const Case cases[] = {
      {"the tool's failures for the output", "lookup", "memo", {recovered, before[1], before[2], before[3], recovered}},
      {"the agent's failures for the output",
       std::nullopt,
       "memo",
       {before[0], before[1],
        R"(RECOVERED (agent, out="memo"): a later native execution succeeded; original failed attempt retained in history.)",
        before[3], before[4]}},
      {"an empty output name changes nothing", "lookup", "", before},
      {"another tool changes nothing", "search", "memo", before},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = before;
    relabel_failed_attempts(lines, c.tool, c.output);
    EXPECT_EQ(lines, c.after);
  }
}

}  // namespace
}  // namespace quillet::agent_task::interp
