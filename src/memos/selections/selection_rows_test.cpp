#include "memos/selections/selection_rows.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "memos_testing/memo_database.h"

namespace quillet::memos {
namespace {

using namespace memos_testing;  // NOLINT
using ::testing::ElementsAre;
using ::testing::MatchesRegex;

constexpr const char* kSelectionTables = R"sql(
CREATE TABLE memos (id TEXT PRIMARY KEY, content TEXT NOT NULL, source_text TEXT, processed_text TEXT,
  last_edited_at TEXT);
CREATE TABLE memo_selections (id TEXT PRIMARY KEY, memo_id TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE,
  selected_text TEXT NOT NULL DEFAULT '', created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE memo_selection_connections (
  selection_a_id TEXT NOT NULL REFERENCES memo_selections(id) ON DELETE CASCADE,
  selection_b_id TEXT NOT NULL REFERENCES memo_selections(id) ON DELETE CASCADE,
  PRIMARY KEY (selection_a_id, selection_b_id), CHECK (selection_a_id < selection_b_id));
CREATE TABLE memo_plans (id TEXT PRIMARY KEY, owner_memo_id TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE,
  selection_id TEXT REFERENCES memo_selections(id) ON DELETE CASCADE, kind TEXT NOT NULL, due_date TEXT,
  created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
)sql";

class SelectionRows : public ::testing::Test {
 protected:
  void SetUp() override {
    build_database(dir.db(), kSelectionTables);
    c.emplace(open_app_connection(dir.db()));
  }
  void run(const std::string& sql) { QT_OK(c->execute(sql)); }
  std::string memo(const std::string& id) {
    return value(*c, "SELECT content || '|' || COALESCE(source_text, 'NULL') || '|' || COALESCE(processed_text, "
                     "'NULL') || '|' || COALESCE(last_edited_at, 'NULL') FROM memos WHERE id = '" + id + "'");
  }
  bool selection_exists(const std::string& id) {
    return value(*c, "SELECT COUNT(*) FROM memo_selections WHERE id = '" + id + "'") == "1";
  }

  TempDir dir;
  std::optional<Connection> c;
};

TEST_F(SelectionRows, ConnectedSelectionsByMemoAndBySelection) {
  run(R"sql(
INSERT INTO memos (id, content) VALUES ('m1', ''), ('m2', ''), ('m3', ''), ('m4', '');
INSERT INTO memo_selections VALUES ('s1', 'm1', '', 't', 't'), ('s2', 'm1', '', 't', 't'), ('t1', 'm2', '', 't', 't'),
  ('u1', 'm3', '', 't', 't'), ('v1', 'm4', '', 't', 't');
INSERT INTO memo_selection_connections VALUES ('s1', 't1'), ('s1', 's2'), ('t1', 'u1');
)sql");
  using Keys = SelectionKeys;
  struct Case {
    std::vector<std::string> keys;
    ConnectedBy mode;
    Keys expected;
  };
  const Case cases[] = {
      // Selections connected within one memo list each other.
      {{"m1"}, ConnectedBy::memo, {{"m1", "s1"}, {"m1", "s2"}, {"m2", "t1"}}},
      {{"m2"}, ConnectedBy::memo, {{"m1", "s1"}, {"m3", "u1"}}},
      {{"m3", "m2"}, ConnectedBy::memo, {{"m1", "s1"}, {"m2", "t1"}, {"m3", "u1"}}},
      {{"m4", "gone"}, ConnectedBy::memo, {}},
      {{"t1"}, ConnectedBy::selection, {{"m1", "s1"}, {"m3", "u1"}}},
      {{"s2", "u1"}, ConnectedBy::selection, {{"m1", "s1"}, {"m2", "t1"}}},
      {{"m1"}, ConnectedBy::selection, {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(::testing::PrintToString(k.keys));
    auto found = connected_selections(*c, k.keys, k.mode);
    QT_OK(found);
    EXPECT_EQ(*found, k.expected);
  }
}

TEST_F(SelectionRows, OnlyASelectionThatNothingHoldsIsRemoved) {
  const std::string a = "[a]{#s .memo-annotation}";
  struct Case {
    const char* name;
    std::string content;
    std::optional<std::string> source, processed;
    std::string other_rows;  // more rows that may hold the selection
    bool removed;
    std::string after;  // content|source|processed, when removed
  };
  const Case cases[] = {
      {"held by a plan", a, std::nullopt, std::nullopt,
       "INSERT INTO memo_plans VALUES ('p1', 'm', 's', 'reminder', NULL, 't', 't');", false, ""},
      {"held by a connection", a, std::nullopt, std::nullopt,
       "INSERT INTO memo_selections VALUES ('r', 'm', '', 't', 't'); INSERT INTO memo_selection_connections "
       "VALUES ('r', 's');",
       false, ""},
      {"held by a legacy comment in the source layer only", a, "[a]{#s .memo-annotation data-comment=\"c\"}", a, "",
       false, ""},
      {"held by a discussion in the processed layer only", a, a,
       "[a]{#s .memo-annotation data-comments=\"[{\\\"id\\\":\\\"1\\\",\\\"text\\\":\\\"t\\\"}]\"}", "", false, ""},
      {"free: unwrapped in every layer, absent layers stay absent",
       "x [a]{#s .memo-annotation data-comment=\"\"}\n\n[b]{#s .memo-annotation} [c]{#o .memo-annotation}",
       std::nullopt, "[a]{#s .memo-annotation data-comments=\"[]\"}", "", true,
       "x a\n\nb [c]{#o .memo-annotation}|NULL|a"},
      {"a plan of another selection does not hold it", a, a, a,
       "INSERT INTO memo_selections VALUES ('r', 'm', '', 't', 't');"
       "INSERT INTO memo_plans VALUES ('p1', 'm', 'r', 'reminder', NULL, 't', 't');",
       true, "a|a|a"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    run("DELETE FROM memos;");
    auto insert = c->prepare("INSERT INTO memos VALUES ('m', ?1, ?2, ?3, '2000-01-01T00:00:00Z')");
    ASSERT_TRUE(insert.has_value());
    QT_OK(insert->bind_all(k.content, k.source, k.processed));
    QT_OK(insert->step());
    run("INSERT INTO memo_selections VALUES ('s', 'm', 'a', 't', 't');" + k.other_rows);
    const std::string before = memo("m");

    auto removed = remove_selection_if_unreferenced(*c, "m", "s");
    QT_OK(removed);
    EXPECT_EQ(*removed, k.removed);
    EXPECT_EQ(selection_exists("s"), !k.removed);
    if (k.removed) {
      const std::string after = memo("m");
      ASSERT_EQ(after.substr(0, k.after.size() + 1), k.after + "|");
      EXPECT_THAT(after.substr(k.after.size() + 1), MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z"));
      EXPECT_NE(after.substr(k.after.size() + 1), "2000-01-01T00:00:00Z");
    } else {
      EXPECT_EQ(memo("m"), before);
    }
  }
}

TEST_F(SelectionRows, ARowWithoutSpansIsDeletedWithoutTouchingTheMemo) {
  run("INSERT INTO memos VALUES ('m', 'no spans', NULL, NULL, '2000-01-01T00:00:00Z');"
      "INSERT INTO memo_selections VALUES ('s', 'm', '', 't', 't');");
  auto removed = remove_selection_if_unreferenced(*c, "m", "s");
  QT_OK(removed);
  EXPECT_TRUE(*removed);
  EXPECT_EQ(memo("m"), "no spans|NULL|NULL|2000-01-01T00:00:00Z");
  EXPECT_FALSE(selection_exists("s"));

  // Nothing left to delete: the text does not change and the answer is false.
  auto again = remove_selection_if_unreferenced(*c, "m", "s");
  QT_OK(again);
  EXPECT_FALSE(*again);
}

TEST_F(SelectionRows, RemovalStopsOnAMissingMemoOrInconsistentAnnotations) {
  run("INSERT INTO memos VALUES ('m', '[a]{#s .memo-annotation data-comment=\"c\"} [b]{#s .memo-annotation}', NULL, "
      "NULL, NULL); INSERT INTO memo_selections VALUES ('s', 'm', '', 't', 't');");
  auto inconsistent = remove_selection_if_unreferenced(*c, "m", "s");
  ASSERT_FALSE(inconsistent.has_value());
  EXPECT_EQ(inconsistent.error().message(), "Logical selection has conflicting comments across blocks");
  EXPECT_TRUE(selection_exists("s"));

  auto missing = remove_selection_if_unreferenced(*c, "nobody", "s");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message(), "Query returned no rows");
}

TEST_F(SelectionRows, RemovingASetSkipsGoneSelectionsAndKeepsHeldOnes) {
  run(R"sql(
INSERT INTO memos (id, content) VALUES ('m1', '[a]{#a .memo-annotation} [b]{#b .memo-annotation}'),
  ('m2', '[c]{#c .memo-annotation data-comment="keep"}');
INSERT INTO memo_selections VALUES ('a', 'm1', '', 't', 't'), ('b', 'm1', '', 't', 't'), ('c', 'm2', '', 't', 't');
INSERT INTO memo_plans VALUES ('p', 'm1', 'b', 'agent', NULL, 't', 't');
)sql");
  // ("m2", "a") names a selection of another memo: no such pair exists, so it is skipped like a deleted one.
  const SelectionKeys set = {{"m1", "a"}, {"m1", "b"}, {"m1", "gone"}, {"m2", "a"}, {"m2", "c"}};
  auto removed = remove_unreferenced_selections(*c, set);
  QT_OK(removed);
  EXPECT_THAT(*removed, ElementsAre(std::pair<std::string, std::string>{"m1", "a"}));
  EXPECT_EQ(value(*c, "SELECT content FROM memos WHERE id = 'm1'"), "a [b]{#b .memo-annotation}");
  EXPECT_EQ(rows(*c, "SELECT id FROM memo_selections ORDER BY id"), (std::vector<std::string>{"b", "c"}));
}

TEST_F(SelectionRows, ComputedRemovalDisregardsTheGivenPlanAndConnections) {
  run(R"sql(
INSERT INTO memos (id, content) VALUES ('m', 'x');
INSERT INTO memo_selections VALUES ('s', 'm', '', 't', 't'), ('r', 'm', '', 't', 't'), ('z', 'm', '', 't', 't');
INSERT INTO memo_plans VALUES ('p1', 'm', 's', 'reminder', NULL, 't', 't');
INSERT INTO memo_selection_connections VALUES ('r', 's'), ('s', 'z');
)sql");
  const MemoTextLayers layers{"[a]{#s .memo-annotation}", std::nullopt, "p [a]{#s .memo-annotation}"};
  const ConnectionRows both = {{"r", "s"}, {"s", "z"}};

  auto edit = compute_selection_removal(*c, "s", std::string("p1"), layers, both);
  QT_OK(edit);
  ASSERT_TRUE(edit->has_value());
  EXPECT_EQ((*edit)->before, layers);
  EXPECT_EQ((*edit)->after, (MemoTextLayers{"a", std::nullopt, "p a"}));

  struct Case {
    const char* name;
    std::optional<std::string> plan;
    std::optional<ConnectionRows> connections;
  };
  const Case held[] = {
      {"the plan is not disregarded", std::nullopt, both},
      {"another plan is disregarded", std::string("p2"), both},
      {"one connection is not disregarded", std::string("p1"), ConnectionRows{{"r", "s"}}},
      {"connections are not disregarded at all", std::string("p1"), std::nullopt},
  };
  for (const auto& k : held) {
    SCOPED_TRACE(k.name);
    auto none = compute_selection_removal(*c, "s", k.plan, layers, k.connections);
    QT_OK(none);
    EXPECT_FALSE(none->has_value());
  }

  // The variant that reads the layers from the row.
  auto from_row = compute_selection_removal(*c, "s", std::string("p1"), std::string_view("m"), both);
  QT_OK(from_row);
  ASSERT_TRUE(from_row->has_value());
  EXPECT_EQ((*from_row)->after.content, "x");
}

}  // namespace
}  // namespace quillet::memos
