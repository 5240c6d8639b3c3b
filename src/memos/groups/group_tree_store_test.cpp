#include "memos/groups/group_tree_store.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "memos_testing/memo_database.h"

namespace quillet::memos {
namespace {

using namespace memos_testing;  // NOLINT
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

constexpr const char* kGroupStoreTables = R"sql(
CREATE TABLE memos (id TEXT PRIMARY KEY, is_fast_record INTEGER);
CREATE TABLE memo_groups (id TEXT PRIMARY KEY, name TEXT, show_as_single INTEGER NOT NULL DEFAULT 0,
  content TEXT NOT NULL DEFAULT '[]', created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
INSERT INTO memos VALUES ('m1', 0), ('m2', NULL), ('fast', 1);
)sql";

struct GroupStoreDb : BuiltDatabase {
  // `groups`: "id=content" pairs inserted with updated_at 'before'.
  explicit GroupStoreDb(const std::vector<std::string>& groups) : BuiltDatabase(sql(groups)) {}
  static std::string sql(const std::vector<std::string>& groups) {
    std::string sql = kGroupStoreTables;
    for (const auto& g : groups) {
      auto eq = g.find('=');
      sql += "INSERT INTO memo_groups (id, content, created_at, updated_at) VALUES ('" + g.substr(0, eq) + "', '" +
             g.substr(eq + 1) + "', 't', 'before');";
    }
    return sql;
  }
  std::string content(const std::string& id) {
    return value(c, "SELECT content FROM memo_groups WHERE id = '" + id + "'");
  }
  std::string updated(const std::string& id) {
    return value(c, "SELECT updated_at FROM memo_groups WHERE id = '" + id + "'");
  }
};

TEST(ReconcileGroupContents, DropsBadItemsAndKeepsEachItemOnce) {
  GroupStoreDb db({R"(group_root=["group_root","memo_m2","group_z","memo_","group_","grp_x","note_1","abc"])",
         R"(group_a=["memo_m1","memo_m1","memo_fast","memo_missing","group_a","group_nowhere"])",
         R"(group_b=["memo_m1","memo_m2"])", R"(group_z=["memo_m2"])", R"(group_clean=[])"});
  QT_OK(reconcile_group_contents(db.c));
  EXPECT_EQ(db.content("group_a"), R"(["memo_m1"])");
  EXPECT_EQ(db.content("group_b"), R"(["memo_m2"])");  // m1 stays in group_a, which sorts first
  EXPECT_EQ(db.content("group_z"), "[]");              // m2 went to group_b
  // group_clean had no parent and comes first in the root; group_a and group_b are filed there too.
  auto root = db.content("group_root");
  EXPECT_THAT(root, HasSubstr(R"("group_z")"));
  EXPECT_THAT(root, HasSubstr(R"("group_a")"));
  EXPECT_THAT(root, HasSubstr(R"("group_b")"));
  EXPECT_THAT(root, HasSubstr(R"("group_clean")"));
  EXPECT_THAT(root, Not(HasSubstr("memo_m2")));
  EXPECT_EQ(db.updated("group_clean"), "before");
}

TEST(ReconcileGroupContents, CyclesBreakAtTheGroupThatSortsFirst) {
  GroupStoreDb db({R"(group_root=[])", R"(group_a=["group_b"])", R"(group_b=["group_a"])"});
  QT_OK(reconcile_group_contents(db.c));
  EXPECT_EQ(db.content("group_a"), "[]");
  EXPECT_EQ(db.content("group_b"), R"(["group_a"])");
  EXPECT_EQ(db.content("group_root"), R"(["group_b"])");
  EXPECT_EQ(db.updated("group_b"), "before");
  EXPECT_NE(db.updated("group_a"), "before");
}

TEST(ReconcileGroupContents, RootThatHoldsTheLoserKeepsIt) {
  GroupStoreDb db({R"(group_root=["group_b"])", R"(group_a=["group_b"])", R"(group_b=["group_a"])"});
  QT_OK(reconcile_group_contents(db.c));
  // group_a keeps nothing (group_b would close a cycle); group_b keeps group_a; the root keeps group_b.
  EXPECT_EQ(db.content("group_a"), "[]");
  EXPECT_EQ(db.content("group_b"), R"(["group_a"])");
  EXPECT_EQ(db.content("group_root"), R"(["group_b"])");
  EXPECT_EQ(db.updated("group_root"), "before");
}

TEST(ReconcileGroupContents, FailuresNameTheirCause) {
  {
    GroupStoreDb db({R"(group_a=[])"});
    auto r = reconcile_group_contents(db.c);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), "System root group is missing");
  }
  {
    GroupStoreDb db({});
    QT_OK(reconcile_group_contents(db.c));  // nothing at all: nothing to file
  }
  for (const char* content : {"[1,2]", "{}", "[\"memo_m1\"] x"}) {
    SCOPED_TRACE(content);
    GroupStoreDb db({std::string("group_root=") + content});
    auto r = reconcile_group_contents(db.c);
    ASSERT_FALSE(r.has_value());
    EXPECT_THAT(r.error().message(), StartsWith("Conversion error"));
  }
  {
    GroupStoreDb db({R"(group_root=[])"});
    QT_OK(db.c.execute("UPDATE memo_groups SET show_as_single = 'x'"));
    auto r = reconcile_group_contents(db.c);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), "Invalid column type Text at index: 2, name: show_as_single");
  }
}

TEST(AttachOrphanGroups, LastListedComesFirst) {
  GroupStoreDb db({R"(group_root=["memo_m1"])", R"(group_x=[])", R"(group_y=[])", R"(group_nested=[])",
         R"(group_p=["group_nested"])"});
  QT_OK(attach_orphan_groups_to_root(db.c, {"group_x", "group_y", "group_x", "group_nested", "group_none",
                                            "group_root"}));
  EXPECT_EQ(db.content("group_root"), R"(["group_y","group_x","memo_m1"])");
  GroupStoreDb empty({});
  QT_OK(attach_orphan_groups_to_root(empty.c, {}));
}

TEST(GroupReaches, FollowsGroupItemsOnce) {
  GroupMap groups;
  groups["group_a"] = MemoGroup{"group_a", {}, false, {"group_b", "memo_1"}, "", ""};
  groups["group_b"] = MemoGroup{"group_b", {}, false, {"group_c", "group_a"}, "", ""};
  groups["group_c"] = MemoGroup{"group_c", {}, false, {"group_missing"}, "", ""};
  EXPECT_TRUE(group_reaches(groups, "group_a", "group_c"));
  EXPECT_TRUE(group_reaches(groups, "group_a", "group_a"));
  EXPECT_TRUE(group_reaches(groups, "group_c", "group_missing"));
  EXPECT_FALSE(group_reaches(groups, "group_c", "group_a"));
  EXPECT_FALSE(group_reaches(groups, "group_a", "memo_1"));
}

TEST(WriteGroupContent, UnknownGroupIsAnError) {
  GroupStoreDb db({R"(group_root=[])"});
  auto r = write_group_content(db.c, "group_x", {});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), "Group not found: group_x");
  QT_OK(write_group_content(db.c, "group_root", {"memo_\"q\""}));
  EXPECT_EQ(db.content("group_root"), R"(["memo_\"q\""])");
}

}  // namespace
}  // namespace quillet::memos
