#include "core/json/members.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quillet::core::json {
namespace {

TEST(JsonMembers, FoundOnlyInAnObjectAndOfTheAskedType) {
  const nlohmann::json object = {{"name", "a"}, {"count", 1}, {"none", nullptr}};
  ASSERT_NE(find_member(object, "count"), nullptr);
  EXPECT_EQ(*find_member(object, "count"), 1);
  EXPECT_NE(find_member(object, "none"), nullptr);  // a null member is still a member
  EXPECT_EQ(find_member(object, "missing"), nullptr);
  ASSERT_NE(find_string_member(object, "name"), nullptr);
  EXPECT_EQ(*find_string_member(object, "name"), "a");
  EXPECT_EQ(find_string_member(object, "count"), nullptr);
  for (const nlohmann::json& other : {nlohmann::json::array({"name"}), nlohmann::json("name"), nlohmann::json()}) {
    SCOPED_TRACE(other.type_name());
    EXPECT_EQ(find_member(other, "name"), nullptr);
    EXPECT_EQ(find_string_member(other, "name"), nullptr);
  }
}

}  // namespace
}  // namespace quillet::core::json
