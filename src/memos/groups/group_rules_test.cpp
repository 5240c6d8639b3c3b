#include "memos/groups/group_rules.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "memos_testing/memo_database.h"

namespace quillet::memos {
namespace {

using namespace memos_testing;  // NOLINT

constexpr const char* kGroupRuleTables = R"sql(
CREATE TABLE memos (id TEXT PRIMARY KEY, is_fast_record INTEGER);
CREATE TABLE memo_groups (id TEXT PRIMARY KEY, name TEXT, show_as_single INTEGER NOT NULL DEFAULT 0,
  content TEXT NOT NULL DEFAULT '[]', created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
INSERT INTO memos VALUES ('A', 0), ('B', NULL), ('C', 0), ('D', 1);
INSERT INTO memo_groups (id, content, created_at, updated_at) VALUES
  ('group_root', '["group_parent","memo_C"]', 't', 't'),
  ('group_parent', '["group_child","memo_A"]', 't', 't'),
  ('group_child', '["memo_B"]', 't', 't'),
  ('group_other', '[]', 't', 't');
)sql";

class GroupRules : public ::testing::Test {
 protected:
  void SetUp() override {
    build_database(dir.db(), kGroupRuleTables);
    c.emplace(open_app_connection(dir.db()));
  }
  std::string content(const std::string& id) {
    return value(*c, "SELECT content FROM memo_groups WHERE id = '" + id + "'");
  }
  std::string add(const std::string& group, const std::string& item, std::optional<std::size_t> at = std::nullopt) {
    auto r = add_item_to_group(*c, group, item, at);
    return r ? "" : r.error().message();
  }

  TempDir dir;
  std::optional<Connection> c;
};

TEST_F(GroupRules, AddingMovesTheItemAndKeepsItOnceInTheTree) {
  EXPECT_EQ(add("group_other", "memo_A"), "");
  EXPECT_EQ(content("group_other"), R"(["memo_A"])");
  EXPECT_EQ(content("group_parent"), R"(["group_child"])");
  // Without a position the item goes first; a position past the end appends.
  EXPECT_EQ(add("group_other", "memo_C"), "");
  EXPECT_EQ(add("group_other", "memo_B", 99), "");
  EXPECT_EQ(content("group_other"), R"(["memo_C","memo_A","memo_B"])");
  EXPECT_EQ(content("group_root"), R"(["group_parent"])");
  EXPECT_EQ(content("group_child"), "[]");
}

TEST_F(GroupRules, AddingAnItemTheGroupHoldsChangesNothing) {
  std::string before_root = content("group_root");
  EXPECT_EQ(add("group_parent", "memo_A", 0), "");
  EXPECT_EQ(content("group_parent"), R"(["group_child","memo_A"])");
  EXPECT_EQ(content("group_root"), before_root);
  EXPECT_EQ(value(*c, "SELECT updated_at FROM memo_groups WHERE id = 'group_parent'"), "t");
}

TEST_F(GroupRules, Refusals) {
  struct Case {
    const char* group;
    const char* item;
    const char* message;
  };
  const Case cases[] = {
      {"group_missing", "memo_A", "Parent group not found"},
      {"group_other", "group_root", "The root group cannot be nested"},
      {"group_child", "group_child", "A group cannot contain itself or one of its ancestors"},
      {"group_child", "group_parent", "A group cannot contain itself or one of its ancestors"},
      {"group_child", "group_root", "The root group cannot be nested"},
      {"group_other", "memo_D", "Memo not found or is a draft: D"},
      {"group_other", "memo_Z", "Memo not found or is a draft: Z"},
      {"group_other", "memo_", "Memo not found or is a draft: "},
      {"group_other", "group_", "Group not found: group_"},
      {"group_other", "note_1", "Unknown group content reference: note_1"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.group) + " <- " + k.item);
    EXPECT_EQ(add(k.group, k.item), k.message);
  }
  // Nothing was written by any refusal.
  EXPECT_EQ(content("group_other"), "[]");
  EXPECT_EQ(content("group_child"), R"(["memo_B"])");
}

TEST_F(GroupRules, AStaleItemBlocksEveryChangeOfItsGroup) {
  QT_OK(c->execute("DELETE FROM memos WHERE id = 'B'"));
  EXPECT_EQ(add("group_child", "memo_A"), "Memo not found or is a draft: B");
  EXPECT_EQ(content("group_parent"), R"(["group_child","memo_A"])");
}

TEST_F(GroupRules, ValidateChecksDuplicates) {
  auto groups = load_memo_groups(*c);
  ASSERT_TRUE(groups.has_value());
  auto r = validate_group_content(*c, "group_other", {"memo_A", "memo_C", "memo_A"}, *groups);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), "Group content contains the same item twice: memo_A");
}

}  // namespace
}  // namespace quillet::memos
