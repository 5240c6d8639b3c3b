#include "agent_task/interp/memo_refs.h"

#include <gtest/gtest.h>

#include "core/json/parse.h"

namespace quillet::agent_task::interp {
namespace {

MemoRef known_memo(std::string id, std::string reason = {}) {
  MemoRef ref;
  ref.title = "Title " + id;
  ref.content = "content of " + id;
  ref.kind = MemoRefKind::MemoWithDueDate;
  ref.id = std::move(id);
  ref.reason = std::move(reason);
  return ref;
}

std::map<std::string, MemoRef> known_memos() {
  return {{"m1", known_memo("m1", "read first")}, {"m2", known_memo("m2")}, {"m3", known_memo("m3")}};
}

TEST(MemoMatchGroups, GroupsFromStepOutputs) {
  struct Case {
    const char* name;
    const char* output;
    std::vector<MemoMatchGroup> groups;
  };
  const Case cases[] = {
      {"no matches member", R"({"a":[{"b":1}],"criteria":"x"})", {}},
      {"matches that are no object, inside not searched", R"({"matches":[{"matches":{"m1":"x"}}],"other":"text"})", {}},
      {"matches as a string, other members still searched",
       R"({"matches":"m1","z":{"matches":{"m2":"why"}}})",
       {{"Matches", {known_memo("m2", "why")}}}},
      {"only unknown ids", R"({"matches":{"x1":"a","x2":"b"}})", {}},
      {"reasons trimmed, empty for values that are no text",
       "{\"criteria\":\" \\u3000due soon\\n\",\"matches\":{\"m1\":\"\\u00a0close\\u2003\",\"m2\":5,\"m3\":null,"
       "\"x\":\"y\"}}",
       {{"due soon", {known_memo("m1", "close"), known_memo("m2"), known_memo("m3")}}}},
      {"object and blank match values",
       R"({"matches":{"m1":{"a":1},"m2":"   "}})",
       {{"Matches", {known_memo("m1"), known_memo("m2")}}}},
      {"criteria blank, a number or missing",
       R"([{"criteria":" \t","matches":{"m1":""}},
         {"criteria":7,"matches":{"m2":""}},{"matches":{"m3":""}}])",
       {{"Matches", {known_memo("m1")}}, {"Matches", {known_memo("m2")}}, {"Matches", {known_memo("m3")}}}},
      {"outer group before inner, inner matches never searched",
       R"({"criteria":"outer","matches":{"m1":"a","m2":{"matches":{"m3":"no"}}},
          "more":{"criteria":"inner","matches":{"m3":"c"}}})",
       {{"outer", {known_memo("m1", "a"), known_memo("m2")}}, {"inner", {known_memo("m3", "c")}}}},
      {"siblings in byte order of their keys",
       R"({"b":{"criteria":"lower","matches":{"m1":""}},"A":{"criteria":"upper","matches":{"m2":""}}})",
       {{"upper", {known_memo("m2")}}, {"lower", {known_memo("m1")}}}},
      {"one memo in two groups",
       R"([{"criteria":"c","matches":{"m1":"one"}},{"criteria":"c","matches":{"m1":"two"}}])",
       {{"c", {known_memo("m1", "one")}}, {"c", {known_memo("m1", "two")}}}},
  };
  const auto known = known_memos();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto output = core::json::parse(c.output);
    ASSERT_TRUE(output.has_value()) << output.error().text();
    std::vector<MemoMatchGroup> groups;
    collect_memo_match_groups(*output, known, groups);
    EXPECT_EQ(groups, c.groups);
  }
  // Groups are appended to what the caller holds, and an empty known map never makes one.
  std::vector<MemoMatchGroup> groups{{"earlier", {known_memo("m9")}}};
  collect_memo_match_groups(*core::json::parse(R"({"matches":{"m1":"x"}})"), {}, groups);
  EXPECT_EQ(groups.size(), 1u);
  collect_memo_match_groups(*core::json::parse(R"({"matches":{"m1":"x"}})"), known, groups);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[1].memos[0].title, "Title m1");
}

TEST(MemoMatchGroups, DeepOutputIsWalkedWithoutRecursion) {
  Json output = Json{{"matches", Json{{"m1", "deep"}}}};
  for (int k = 0; k < 100000; ++k) {
    Json outer = Json::array();
    outer.push_back(std::move(output));
    output = std::move(outer);
  }
  std::vector<MemoMatchGroup> groups;
  collect_memo_match_groups(output, known_memos(), groups);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].memos[0].reason, "deep");
}

}  // namespace
}  // namespace quillet::agent_task::interp
