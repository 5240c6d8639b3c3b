#include "documents/startup/folder_index.h"

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "documents/projection/projection.h"
#include "documents/startup/test_startup.h"
#include "documents/test_store.h"

namespace quillet::documents {
namespace {

using nlohmann::json;

Document placed(const std::string& kind, const std::string& id, const std::string& parent, int position,
                json extra = json::object()) {
  extra["placement"] = json{{"parent", parent}, {"position", position}};
  auto made = make_document(kind, id, std::move(extra), kind == "note" ? "text" : "");
  EXPECT_TRUE(made.has_value()) << made.error().full_text();
  return *made;
}

TEST(FolderIndex, FoldersMembersAndLinksComeFromTheDocuments) {
  test_support::TestStore store;
  store.exec(
      "INSERT INTO memos (id, content, created_at) VALUES ('m1','a','t'),('m2','b','t');"
      "INSERT INTO memo_groups (id, name, content, created_at, updated_at) VALUES ('stale','Old','[]','t','t');"
      "INSERT INTO memo_connections VALUES ('m1','m2','old');");
  const DocumentMap documents{
      {"folders/g1.json", placed("folder", "g1", "group_root", 1,
                                 {{"name", "Work"}, {"show_as_single", 0}, {"created_at", "c"}, {"updated_at", "u"}})},
      {"notes/m1.md", placed("note", "m1", "group_root", 0,
                             {{"links", json::array({json{{"memo_b_id", "m2"}, {"created_at", "l"}},
                                                     json{{"memo_b_id", "ghost"}, {"created_at", "l"}}})}})},
      {"notes/m2.md", placed("note", "m2", "g1", 0)},
  };
  auto applied = apply_folders_and_links(store.db(), documents);
  ASSERT_TRUE(applied.has_value()) << applied.error().full_text();
  const auto text = [&](const std::string& sql) { return test_support::query_text(store.db(), sql); };
  EXPECT_EQ(text("SELECT group_concat(id) FROM (SELECT id FROM memo_groups ORDER BY id)"), "g1,group_root");
  EXPECT_EQ(text("SELECT name || content || created_at || updated_at FROM memo_groups WHERE id='g1'"),
            "Work[\"memo_m2\"]cu");
  EXPECT_EQ(text("SELECT content FROM memo_groups WHERE id='group_root'"), "[\"memo_m1\",\"g1\"]");
  EXPECT_EQ(text("SELECT group_concat(memo_a_id || '>' || memo_b_id || '@' || created_at) FROM memo_connections"),
            "m1>m2@l");
}

}  // namespace
}  // namespace quillet::documents
