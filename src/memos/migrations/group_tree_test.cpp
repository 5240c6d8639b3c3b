#include "memos/migrations/group_tree.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/crypto.h"
#include "memos_testing/memo_database.h"

namespace quillet::memos {
namespace {

using namespace memos_testing;  // NOLINT
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

constexpr const char* kLegacyTables = R"sql(
CREATE TABLE memos (id TEXT PRIMARY KEY, content TEXT NOT NULL, title TEXT NOT NULL DEFAULT '', created_at TEXT NOT NULL);
CREATE TABLE memo_links (memo_a TEXT NOT NULL, memo_b TEXT NOT NULL, created_at TEXT NOT NULL);
CREATE TABLE memo_link_preferences (memo_id TEXT PRIMARY KEY, show_as_single INTEGER NOT NULL DEFAULT 0,
  custom_name TEXT, sort_position INTEGER);
)sql";

// The id of the group of these members: "group_" + SHA-256 of the ids in byte order joined by NUL.
std::string group_of(std::vector<std::string> ids) {
  std::sort(ids.begin(), ids.end());
  std::string joined;
  for (const auto& id : ids) joined += (joined.empty() ? "" : std::string(1, '\0')) + id;
  return "group_" + core::sha256_hex(joined);
}

struct GroupTreeDb : BuiltDatabase {
  using BuiltDatabase::BuiltDatabase;
  std::string migrate() {
    return printed_by([&] { QT_OK(migrate_memo_links_to_groups(c)); });
  }
  std::string content(const std::string& id) {
    return value(c, "SELECT content FROM groups WHERE id = '" + id + "'");
  }
};

TEST(GroupTreeMigration, LinkedSetsBecomeGroupsUnderTheRoot) {
  GroupTreeDb db(std::string(kLegacyTables) + R"sql(
INSERT INTO memos (id, content, title, created_at) VALUES
  ('a', 'x', 'Alpha', '2024-01-03'), ('b', 'x', 'beta', '2024-01-02'), ('c', 'x', 'Gamma', '2024-01-05'),
  ('d', 'x', 'Delta', '2024-01-01'), ('e', 'x', 'Eps', '2024-01-04');
INSERT INTO memo_links VALUES ('a', 'b', 't'), ('b', 'c', 't'), ('d', 'e', 't'), ('b', 'a', 't');
)sql");
  EXPECT_EQ(db.migrate(), "[Memos] Migrating schema v32\u2192v33: memo links to groups\n");
  const std::string abc = group_of({"a", "b", "c"});
  const std::string de = group_of({"d", "e"});
  EXPECT_EQ(db.content(abc), R"(["memo_a","memo_b","memo_c"])");
  EXPECT_EQ(db.content(de), R"(["memo_d","memo_e"])");
  EXPECT_THAT(rows(db.c, "SELECT name, show_as_single, created_at FROM groups WHERE id = '" + abc + "'"),
              ElementsAre("NULL|0|2024-01-02"));
  // The root lists the groups by creation time.
  EXPECT_EQ(db.content("group_root"), "[\"" + de + "\",\"" + abc + "\"]");
  EXPECT_THAT(rows(db.c, "SELECT name, show_as_single, created_at FROM groups WHERE id = 'group_root'"),
              ElementsAre("NULL|0|1970-01-01T00:00:00Z"));
  EXPECT_THAT(value(db.c, "SELECT updated_at FROM groups WHERE id = 'group_root'"),
              MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}(\\.[0-9]+)?\\+00:00"));
  EXPECT_FALSE(has_table(db.c, "memo_links"));
  EXPECT_FALSE(has_table(db.c, "memo_link_preferences"));
}

TEST(GroupTreeMigration, SortingNamingAndFlags) {
  GroupTreeDb db(std::string(kLegacyTables) + R"sql(
INSERT INTO memos (id, content, title, created_at) VALUES
  ('p2', 'x', 'zzz', '2024-01-01'), ('p1', 'x', 'yyy', '2024-01-01'), ('beta', 'x', 'beta', '2024-01-01'),
  ('alpha', '  Alpha body  ', '  ', '2024-01-01'), ('old', 'x', 'Same', '2024-01-01'), ('new', 'x', 'same', '2024-02-01');
INSERT INTO memo_links VALUES ('p2', 'p1', 't'), ('p1', 'beta', 't'), ('beta', 'alpha', 't'), ('alpha', 'old', 't'),
  ('old', 'new', 't');
INSERT INTO memo_link_preferences VALUES ('p2', 1, '   ', 2), ('p1', 0, NULL, 1), ('beta', 1, '  Trip  ', NULL);
)sql");
  db.migrate();
  const std::string id = group_of({"p2", "p1", "beta", "alpha", "old", "new"});
  EXPECT_EQ(db.content(id), R"(["memo_p1","memo_p2","memo_alpha","memo_beta","memo_new","memo_old"])");
  // The first member in order with preferences gives the flag (p1: 0); the first non-blank name, trimmed.
  EXPECT_THAT(rows(db.c, "SELECT name, show_as_single FROM groups WHERE id = '" + id + "'"), ElementsAre("Trip|0"));
}

TEST(GroupTreeMigration, UnicodeTitlesSortByTheirLowerCaseForm) {
  GroupTreeDb db(std::string(kLegacyTables) + R"sql(
INSERT INTO memos (id, content, title, created_at) VALUES
  ('z', 'x', 'Zebra', 't'), ('e', 'x', 'Émile', 't'), ('a', 'x', 'éclair', 't');
INSERT INTO memo_links VALUES ('z', 'e', 't'), ('e', 'a', 't');
)sql");
  db.migrate();
  // "zebra" < "éclair" < "émile" in byte order of the lower-case forms.
  EXPECT_EQ(db.content(group_of({"z", "e", "a"})), R"(["memo_z","memo_a","memo_e"])");
}

TEST(GroupTreeMigration, SelfLinksAndMissingMemos) {
  GroupTreeDb db(std::string(kLegacyTables) + R"sql(
INSERT INTO memos (id, content, title, created_at) VALUES ('a', 'x', 'A', '2024-01-01'), ('b', 'x', 'B', '2024-01-01');
INSERT INTO memo_links VALUES ('solo', 'solo', 't'), ('a', 'a', 't'), ('a', 'b', 't'), ('ghost1', 'ghost2', 't');
)sql");
  db.migrate();
  const std::string ab = group_of({"a", "b"});
  const std::string ghosts = group_of({"ghost1", "ghost2"});
  EXPECT_THAT(rows(db.c, "SELECT id FROM groups WHERE id != 'group_root' ORDER BY id"),
              ElementsAre(std::min(ab, ghosts), std::max(ab, ghosts)));
  EXPECT_EQ(db.content(ab), R"(["memo_a","memo_b"])");
  // A set none of whose members exists still makes a group, empty, without creation time; it sorts first.
  EXPECT_THAT(rows(db.c, "SELECT content, created_at, name FROM groups WHERE id = '" + ghosts + "'"),
              ElementsAre("[]||NULL"));
  EXPECT_EQ(db.content("group_root"), "[\"" + ghosts + "\",\"" + ab + "\"]");
}

TEST(GroupTreeMigration, AnExistingGroupWithTheSameMembersStaysAsItIs) {
  const std::string ab = group_of({"a", "b"});
  GroupTreeDb db(std::string(kLegacyTables) + R"sql(
CREATE TABLE groups (id TEXT PRIMARY KEY, name TEXT, show_as_single INTEGER NOT NULL DEFAULT 0,
  content TEXT NOT NULL DEFAULT '[]', created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
INSERT INTO groups VALUES (')sql" + ab + R"sql(', 'Kept', 1, '["memo_b"]', '2000', '2000'),
  ('group_root', 'Root name', 0, '[]', '1970-01-01T00:00:00Z', 'old');
INSERT INTO memos (id, content, title, created_at) VALUES ('a', 'x', 'A', '2024'), ('b', 'x', 'B', '2024');
INSERT INTO memo_links VALUES ('b', 'a', 't');
)sql");
  db.migrate();
  EXPECT_THAT(rows(db.c, "SELECT name, content, created_at FROM groups WHERE id = '" + ab + "'"),
              ElementsAre("Kept|[\"memo_b\"]|2000"));
  EXPECT_THAT(rows(db.c, "SELECT name, content FROM groups WHERE id = 'group_root'"),
              ElementsAre("Root name|[\"" + ab + "\"]"));
}

TEST(GroupTreeMigration, WithoutLegacyTablesOnlyTheRootIsMade) {
  GroupTreeDb db("CREATE TABLE memos (id TEXT PRIMARY KEY, content TEXT, title TEXT, created_at TEXT);");
  EXPECT_EQ(db.migrate(), "");
  EXPECT_THAT(rows(db.c, "SELECT * FROM groups"),
              ElementsAre("group_root|NULL|0|[]|1970-01-01T00:00:00Z|1970-01-01T00:00:00Z"));
}

TEST(GroupTreeMigration, PreferencesAloneMakeNoGroups) {
  GroupTreeDb db(R"sql(
CREATE TABLE memos (id TEXT PRIMARY KEY, content TEXT, title TEXT, created_at TEXT);
CREATE TABLE memo_link_preferences (memo_id TEXT PRIMARY KEY, show_as_single INTEGER NOT NULL DEFAULT 0,
  custom_name TEXT, sort_position INTEGER);
INSERT INTO memo_link_preferences VALUES ('a', 1, 'x', 1);
)sql");
  EXPECT_THAT(db.migrate(), HasSubstr("memo links to groups"));
  EXPECT_THAT(rows(db.c, "SELECT id, content FROM groups"), ElementsAre("group_root|[]"));
  EXPECT_FALSE(has_table(db.c, "memo_link_preferences"));
}

TEST(GroupTreeMigration, ATreeAlreadyRenamedIsLeftAlone) {
  GroupTreeDb db(std::string(kLegacyTables) + R"sql(
CREATE TABLE memo_groups (id TEXT PRIMARY KEY);
INSERT INTO memo_links VALUES ('a', 'b', 't');
)sql");
  EXPECT_EQ(db.migrate(), "");
  EXPECT_TRUE(has_table(db.c, "memo_links"));
  EXPECT_FALSE(has_table(db.c, "groups"));
}

TEST(GroupTreeMigration, AFailureLeavesTheDatabaseAsBefore) {
  GroupTreeDb db(std::string(kLegacyTables) + R"sql(
INSERT INTO memos (id, content, title, created_at) VALUES ('a', 'x', 'A', 't');
DROP TABLE memo_links;
CREATE TABLE memo_links (memo_a TEXT, memo_b TEXT, created_at TEXT);
INSERT INTO memo_links VALUES ('a', NULL, 't');
)sql");
  std::string error;
  (void)printed_by([&] {
    auto r = migrate_memo_links_to_groups(db.c);
    if (!r) error = r.error().message();
  });
  EXPECT_EQ(error, "Invalid column type Null at index: 1, name: memo_b");
  EXPECT_FALSE(has_table(db.c, "groups"));
  EXPECT_TRUE(has_table(db.c, "memo_links"));
  EXPECT_TRUE(has_table(db.c, "memo_link_preferences"));
  EXPECT_TRUE(db.c.is_autocommit());
}

}  // namespace
}  // namespace quillet::memos
