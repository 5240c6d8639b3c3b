#include "agent_task/interp/json_members.h"

#include <gtest/gtest.h>

#include <string>

#include "core/json/parse.h"

namespace quillet::agent_task::interp {
namespace {

Json parsed_json(const std::string& text) {
  auto value = core::json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value.has_value() ? *value : Json();
}

TEST(JsonMembers, SchemaTypeSets) {
  const struct {
    const char* name;
    std::uint8_t set;
  } cases[] = {{"null", 1},     {"boolean", 2}, {"integer", 4}, {"number", 4}, {"string", 8},
               {"array", 16},   {"object", 32}, {"Integer", 63}, {"int", 63},  {"", 63}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(json_schema_type_set(c.name), c.set);
  }
}

TEST(JsonMembers, PointerTokensEscapeTildeBeforeSlash) {
  EXPECT_EQ(json_pointer_token("a/b"), "a~1b");
  EXPECT_EQ(json_pointer_token("m~n"), "m~0n");
  EXPECT_EQ(json_pointer_token("~/"), "~0~1");
  EXPECT_EQ(json_pointer_token("~1"), "~01");
}

TEST(JsonMembers, ObjectChildrenInKeyOrder) {
  const Json object = parsed_json(R"({"b":2,"a/x":1})");
  JsonObjectChildren children(object);
  EXPECT_EQ(children.remaining(), 2U);
  const auto first = children.next();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->first, "a~1x");
  EXPECT_EQ(first->second, &object["a/x"]);
  EXPECT_EQ(children.remaining(), 1U);
  EXPECT_EQ(children.next()->first, "b");
  EXPECT_EQ(children.next(), std::nullopt);

  const Json three = parsed_json(R"({"c":3,"b":2,"a":1})");
  JsonObjectChildren skipping(three);
  EXPECT_EQ(skipping.advance_by(0), 0U);
  EXPECT_EQ(skipping.remaining(), 3U);
  EXPECT_EQ(skipping.nth(1)->first, "b");
  EXPECT_EQ(skipping.remaining(), 1U);
  JsonObjectChildren past_end(three);
  EXPECT_EQ(past_end.advance_by(5), 2U);
  EXPECT_EQ(past_end.remaining(), 0U);
  EXPECT_EQ(past_end.next(), std::nullopt);
}

// `levels` objects nested under "a", the innermost holding {"memo_id": "x"}: that member's object lies at depth
// `levels`.
Json nested_member(int levels) {
  Json value = Json{{"memo_id", "x"}};
  for (int i = 0; i < levels; ++i) value = Json{{"a", value}};
  return value;
}

TEST(JsonMembers, ContainsMemberWithinSixteenLevels) {
  const Json x = "x";
  const struct {
    const char* name;
    Json value;
    Json target;
    bool found;
  } cases[] = {
      {"nested match", parsed_json(R"({"a":{"memo_id":"x"}})"), x, true},
      {"other value", parsed_json(R"({"a":{"memo_id":"x"}})"), Json("y"), false},
      {"key with another value does not end the search", parsed_json(R"({"memo_id":"y","b":{"memo_id":"x"}})"), x,
       true},
      {"inside arrays", parsed_json(R"([1,[{"memo_id":"x"}]])"), x, true},
      {"integer never equals float", parsed_json(R"({"n":1})"), Json(1.0), false},
      {"integer equals integer", parsed_json(R"({"n":1})"), Json(1), true},
      {"object at depth 16", nested_member(16), x, true},
      {"object at depth 17", nested_member(17), x, false},
      {"scalar root", Json("x"), x, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string key = c.value.dump().find("memo_id") != std::string::npos ? "memo_id" : "n";
    EXPECT_EQ(json_contains_member(c.value, key, c.target), c.found);
  }
}

}  // namespace
}  // namespace quillet::agent_task::interp
