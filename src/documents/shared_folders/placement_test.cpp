#include "documents/shared_folders/placement.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/sqlite.h"
#include "documents/codec/document.h"
#include "documents/store/paths.h"
#include "core/json/codec_io.h"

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

// A library: note n (in folder F1, itself in F2; tag t, category c) owning run r; a fast-record note fast owning
// run fr; a chat run; a run whose memo is gone.
DocumentMap routing_library() {
  using nlohmann::json;
  DocumentMap docs;
  auto add = [&](std::string kind, std::string id, json metadata) {
    docs[document_relative_path(kind, id)] = Document{1, kind, id, std::move(metadata), "", ""};
  };
  add("note", "n",
      {{"placement", {{"parent", "F1"}}}, {"tags", {"t", 5}}, {"categories", {"c"}}, {"memo", {{"is_fast_record", 0}}}});
  add("folder", "F1", {{"placement", {{"parent", "F2"}}}});
  add("folder", "F2", {{"placement", {{"parent", "group_root"}}}});
  add("label", "t", json::object());
  add("label", "c", json::object());
  add("run", "r", {{"memo_id", "n"}});
  add("note", "fast", {{"memo", {{"is_fast_record", true}}}});
  add("run", "fr", {{"memo_id", "fast"}});
  add("run", "chat", {{"memo_id", "n"}, {"assistantChatId", "x"}});
  add("run", "lone", {{"memo_id", "gone"}});
  add("note", "free", {{"memo", {{"is_fast_record", false}}}});
  return docs;
}

const Set kNoteFamily = {"notes/n.md", "folders/F1.json", "folders/F2.json", "labels/t.json", "labels/c.json",
                         "runs/r.md"};

TEST(SharedFolderRouting, ContentsFollowLinksDependenciesAndWithdrawals) {
  const DocumentMap docs = routing_library();
  Registry r;
  r.folders = {folder("A", true), folder("B", true), folder("C", true), folder("L", true, true)};
  r.links = {{"A", "B"}, {"B", "C"}};
  const AssignmentMap assigned = {{"notes/n.md", {"A"}},
                                  {"notes/fast.md", {"A"}},
                                  {"runs/fr.md", {"B"}},
                                  {"runs/r.md", {"L"}},      // follows its note instead
                                  {"runs/lone.md", {"L"}},   // its note is gone: routed by its own assignment
                                  {"notes/absent.md", {"L"}}};
  struct Case {
    const char* name;
    void (*change)(Registry&);
    FolderContents expected;
  };
  const Case cases[] = {
      {"all connected", [](Registry&) {},
       {{"A", kNoteFamily}, {"B", kNoteFamily}, {"C", kNoteFamily}, {"L", {"runs/lone.md"}}}},
      {"B disconnected cuts the chain", [](Registry& reg) { reg.folders[1].connected = false; },
       {{"A", kNoteFamily}, {"C", {}}, {"L", {"runs/lone.md"}}}},
      {"A disconnected", [](Registry& reg) { reg.folders[0].connected = false; },
       {{"B", {}}, {"C", {}}, {"L", {"runs/lone.md"}}}},
      {"a label withdrawn from A", [](Registry& reg) { reg.excluded_paths["labels/t.json"] = {"A"}; },
       {{"A", {"notes/n.md", "folders/F1.json", "folders/F2.json", "labels/c.json", "runs/r.md"}},
        {"B", kNoteFamily},
        {"C", kNoteFamily},
        {"L", {"runs/lone.md"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Registry registry = r;
    c.change(registry);
    EXPECT_EQ(shared_folder_contents(registry, assigned, docs), c.expected);
  }
}

TEST(SharedFolderRouting, ClosureAndDeviceOnlyDocuments) {
  DocumentMap docs = routing_library();
  Set paths = {"notes/fast.md", "notes/n.md"};
  routing_closure(docs, paths, false);
  EXPECT_EQ(paths, kNoteFamily);  // the fast-record note is gone, the chat run is not followed

  Set kept = {"notes/fast.md"};
  routing_closure(docs, kept, true);
  EXPECT_EQ(kept, (Set{"notes/fast.md", "runs/fr.md"}));

  Set missing = {"notes/nowhere.md"};
  routing_closure(docs, missing, false);
  EXPECT_EQ(missing, Set{"notes/nowhere.md"});

  struct Case {
    nlohmann::json fast;
    bool device_only;
  };
  const Case cases[] = {{true, true}, {false, false}, {1, true}, {-3, true}, {0, false},
                        {1.0, false}, {"yes", false}, {18446744073709551615u, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fast.dump());
    const Document note{1, "note", "x", {{"memo", {{"is_fast_record", c.fast}}}}, "", ""};
    EXPECT_EQ(is_device_only_document(note), c.device_only);
  }
  EXPECT_FALSE(is_device_only_document(Document{1, "label", "x", {{"assistantChatId", "c"}}, "", ""}));
}

TEST(SharedFolderRouting, LocalSyncMarksOnlyDocumentsMadeHere) {
  std::vector<SharedFolder> folders = {folder("A", true), folder("H", true, true)};
  const OriginMap origins = {{"notes/n.md", "local"},     {"labels/t.json", "local"}, {"runs/r.md", "local"},
                             {"folders/F1.json", "local"}, {"notes/s.md", "A"}};
  const AssignmentMap marked = mark_local_sync_assignments(folders, {{"notes/n.md", {"A"}}}, origins);
  EXPECT_EQ(marked, (AssignmentMap{{"folders/F1.json", {"local"}}, {"notes/n.md", {"A", "local"}}, {"runs/r.md", {"local"}}}));
  folders[1].sync_local = false;
  EXPECT_EQ(mark_local_sync_assignments(folders, {{"notes/n.md", {"A"}}}, origins),
            (AssignmentMap{{"notes/n.md", {"A"}}}));

  Registry r;
  r.folders = {folder("A", true), folder("H", true, true), folder("K", true)};
  r.links = {{"H", "K"}};
  r.excluded_paths["notes/n.md"] = {"K"};
  EXPECT_EQ(effective_folder_ids(r, "notes/n.md", {"local"}), Set{"H"});
  EXPECT_EQ(effective_folder_ids(r, "notes/m.md", {"local", "A"}), (Set{"A", "H", "K"}));
  EXPECT_TRUE(is_path_excluded(r.excluded_paths, "notes/n.md", "K"));
  EXPECT_FALSE(is_path_excluded(r.excluded_paths, "notes/n.md", "H"));
  EXPECT_FALSE(is_path_excluded(r.excluded_paths, "notes/m.md", "K"));
}

TEST(SharedFolderRouting, RoutedIdsByDocumentKeepAssignedIds) {
  core::Connection c = open_store();
  Registry r;
  r.folders = {SharedFolder{"00000000-0000-4000-8000-00000000000a", "A", "/a", true, false, false, "na"},
               SharedFolder{"00000000-0000-4000-8000-00000000000b", "B", "/b", true, false, true, "nb"}};
  r.links = {{r.folders[0].id, r.folders[1].id}};
  r.excluded_paths["labels/t.json"] = {r.folders[0].id};
  auto st = c.prepare("INSERT INTO sync_local(key,value) VALUES('shared-folders',?1)");
  ASSERT_TRUE(st->bind_text(1, core::json::to_text(r)).has_value());
  ASSERT_TRUE(st->step().has_value());
  ASSERT_TRUE(c.execute("INSERT INTO document_shared_folders VALUES ('notes/n.md','00000000-0000-4000-8000-00000000000a'),"
                        "('runs/r.md','00000000-0000-4000-8000-00000000000b');"
                        "INSERT INTO document_origins VALUES ('notes/free.md','local'),('labels/c.json','local')")
                  .has_value());
  auto routed = routed_folder_ids_by_document(c, routing_library());
  ASSERT_TRUE(routed.has_value()) << routed.error().full_text();
  AssignmentMap expected;
  for (const std::string& p : kNoteFamily) expected[p] = {"00000000-0000-4000-8000-00000000000a"};
  expected["notes/free.md"] = {"local"};
  EXPECT_EQ(*routed, expected);

  auto ids = document_shared_folder_ids(c, "notes/n.md");
  EXPECT_EQ(ids.value(), Set{"00000000-0000-4000-8000-00000000000a"});
  EXPECT_EQ(document_shared_folder_ids(c, "notes/none.md").value(), Set{});
}

}  // namespace
}  // namespace quillet::documents
