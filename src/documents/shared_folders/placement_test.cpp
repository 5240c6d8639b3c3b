#include "documents/shared_folders/placement.h"

#include <gtest/gtest.h>

#include "core/sqlite.h"

namespace quillet::documents {
namespace {

using Set = std::set<std::string>;

core::Connection open_store() {
  auto c = core::Connection::open(":memory:");
  EXPECT_TRUE(c.has_value());
  EXPECT_TRUE(create_sync_local_table(*c).has_value());
  EXPECT_TRUE(c->execute("CREATE TABLE document_origins (document_path TEXT PRIMARY KEY, origin_id TEXT NOT NULL);"
                         "CREATE TABLE document_shared_folders (document_path TEXT NOT NULL, "
                         "shared_folder_id TEXT NOT NULL, PRIMARY KEY (document_path, shared_folder_id));")
                  .has_value());
  return std::move(*c);
}

SharedFolder folder(std::string id, bool connected, bool sync_local = false) {
  return SharedFolder{id, "F " + id, connected ? "/f/" + id : "", connected, false, sync_local, "ns-" + id};
}

TEST(SharedFolderPlacement, EffectiveFoldersOfADocument) {
  SharedFolderPlacement p;
  p.registry.folders = {folder("a", true), folder("b", true), folder("c", true), folder("off", false),
                        folder("home", true, true)};
  p.registry.links = {{"a", "b"}, {"b", "off"}, {"c", "off"}};
  p.registry.excluded_paths = {{"notes/withdrawn.md", {"b"}}};
  p.assignments = {
      {"notes/n.md", {"a"}}, {"notes/withdrawn.md", {"a"}}, {"notes/dark.md", {"off"}}, {"notes/gone.md", {"nowhere"}}};

  struct Case {
    const char* path;
    std::optional<std::string_view> origin;
    Set folders;
  };
  const Case cases[] = {
      {"notes/n.md", std::nullopt, {"a", "b"}},     // linked; the chain is cut at the disconnected folder
      {"notes/withdrawn.md", std::nullopt, {"a"}},  // withdrawn from b
      {"notes/dark.md", std::nullopt, {}},          // assigned to a disconnected folder
      {"notes/gone.md", std::nullopt, {}},          // an id the registry lacks
      {"notes/free.md", std::nullopt, {}},
      {"notes/free.md", "local", {"home"}},  // made here: local sync
      {"notes/n.md", "local", {"a", "b", "home"}},
      {"labels/l.json", "local", {}},  // labels travel only as dependencies
      {"notes/free.md", "a", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + std::string(c.origin.value_or("-")));
    EXPECT_EQ(effective_document_shared_folders(p, c.path, c.origin), c.folders);
  }
  p.registry.folders[4].sync_local = false;
  EXPECT_EQ(effective_document_shared_folders(p, "notes/free.md", "local"), Set{});
}

TEST(SharedFolderPlacement, LoadsOriginsAndAssignments) {
  core::Connection c = open_store();
  ASSERT_TRUE(c.execute("INSERT INTO document_origins VALUES ('notes/a.md', 'local');"
                        "INSERT INTO document_shared_folders VALUES ('notes/a.md', 'f2'), ('notes/a.md', 'f1');")
                  .has_value());
  auto p = load_shared_folder_placement(c);
  ASSERT_TRUE(p.has_value()) << p.error().full_text();
  EXPECT_EQ(p->origins.at("notes/a.md"), "local");
  EXPECT_EQ(p->assignments.at("notes/a.md"), (Set{"f1", "f2"}));
  EXPECT_TRUE(p->registry.folders.empty());
}

}  // namespace
}  // namespace quillet::documents
