#include "documents/shared_folders/registry.h"

#include <gtest/gtest.h>

#include "core/sqlite.h"
#include "documents/shared_folders/assignments.h"

namespace quillet::documents {
namespace {

constexpr const char* kFolderA = "00000000-0000-4000-8000-00000000000a";
constexpr const char* kFolderB = "00000000-0000-4000-8000-00000000000b";

core::Connection open_registry_db() {
  auto c = core::Connection::open(":memory:");
  EXPECT_TRUE(c.has_value());
  EXPECT_TRUE(create_sync_local_table(*c).has_value());
  EXPECT_TRUE(c->execute("CREATE TEMP TABLE document_routing_dirty(path TEXT PRIMARY KEY)").has_value());
  return std::move(*c);
}

void store_registry_text(core::Connection& c, const std::string& registry) {
  auto st = c.prepare("INSERT OR REPLACE INTO sync_local (key, value) VALUES ('shared-folders', ?1)");
  ASSERT_TRUE(st.has_value());
  ASSERT_TRUE(st->bind_text(1, registry).has_value());
  ASSERT_TRUE(st->step().has_value());
}

std::string stored_registry_text(core::Connection& c) {
  auto st = c.prepare("SELECT value FROM sync_local WHERE key='shared-folders'");
  return st->query_one([](const core::Statement& r) { return r.column_text(0); }).value().value_or("<none>");
}

std::vector<std::string> routing_marks(core::Connection& c) {
  std::vector<std::string> marks;
  auto st = c.prepare("SELECT path FROM document_routing_dirty ORDER BY path");
  EXPECT_TRUE(st->for_each_row([&](const core::Statement& r) { marks.push_back(r.column_text(0)); }).has_value());
  return marks;
}

// A registry text with the given folders, links and extra members.
std::string registry_json(const std::string& folders, const std::string& tail = R"("links":[]})") {
  return R"({"schema_version":1,"routing_revision":3,"interval_minutes":7,"auto_merge_simple":true,"folders":[)" +
         folders + "]," + tail;
}

std::string folder_json(const char* id, const char* ns, const char* more = "") {
  return std::string(R"({"id":")") + id + R"(","name":"N","location":"/l","connected":true,"paused":false,)" + more +
         R"("checkpoint_namespace":")" + ns + R"("})";
}

SharedFolder valid_folder(std::string id, std::string ns) {
  return SharedFolder{std::move(id), "Team", "/team", true, false, false, std::move(ns)};
}

TEST(SharedFolderRegistry, TableCreationKeepsAStoredRegistry) {
  core::Connection c = open_registry_db();
  store_registry_text(c, R"({"schema_version":1,"routing_revision":4,"interval_minutes":5,"auto_merge_simple":false,)"
                         R"("folders":[],"links":[]})");
  ASSERT_TRUE(create_sync_local_table(c).has_value());
  auto loaded = load_shared_folder_registry(c);
  ASSERT_TRUE(loaded.has_value()) << loaded.error().full_text();
  EXPECT_EQ(loaded->routing_revision, 4u);
}

TEST(SharedFolderRegistry, DefaultExistenceAndFolding) {
  core::Connection c = open_registry_db();
  auto none = load_shared_folder_registry(c);
  ASSERT_TRUE(none.has_value()) << none.error().full_text();
  EXPECT_EQ(*none, Registry{});
  EXPECT_EQ(none->interval_minutes, 5);
  EXPECT_FALSE(shared_folder_registry_exists(c).value());

  // A stored registry without folders exists and loads as it is.
  store_registry_text(c, registry_json(""));
  EXPECT_TRUE(shared_folder_registry_exists(c).value());
  EXPECT_TRUE(load_shared_folder_registry(c)->folders.empty());

  // The older default folder becomes the second folder's sync_local flag; the first stays as it was.
  store_registry_text(c, registry_json(folder_json(kFolderA, "n1") + "," + folder_json(kFolderB, "n2"),
                                       std::string(R"("links":[[")") + kFolderA + R"(",")" + kFolderB +
                                           R"("]],"excluded_paths":{"notes/x.md":[")" + kFolderA + R"("]}})")
                             .replace(1, 0, std::string(R"("default_folder_id":")") + kFolderB + R"(",)"));
  auto loaded = load_shared_folder_registry(c);
  ASSERT_TRUE(loaded.has_value()) << loaded.error().full_text();
  EXPECT_EQ(loaded->routing_revision, 3u);
  EXPECT_EQ(loaded->interval_minutes, 7);
  EXPECT_EQ(loaded->default_folder_id, std::nullopt);
  ASSERT_EQ(loaded->folders.size(), 2u);
  EXPECT_FALSE(loaded->folders[0].sync_local);
  EXPECT_TRUE(loaded->folders[1].sync_local);
  EXPECT_EQ(loaded->links, (std::vector<SharedFolderLink>{{kFolderA, kFolderB}}));
  EXPECT_EQ(loaded->excluded_paths.at("notes/x.md"), std::vector<std::string>{kFolderA});
  // Loading never rewrites the row.
  EXPECT_NE(stored_registry_text(c).find("default_folder_id"), std::string::npos);
}

TEST(SharedFolderRegistry, ReadingRules) {
  const std::string one = folder_json(kFolderA, "n1");
  const std::string positional_folder = std::string(R"([")") + kFolderA + R"(","N","/l",true,false,true,"n1"])";
  struct Case {
    const char* name;
    std::string text;
    bool loads;
  };
  const Case cases[] = {
      {"without schema_version",
       R"({"routing_revision":0,"interval_minutes":5,"auto_merge_simple":false,"folders":[],"links":[]})", false},
      {"an unknown registry member", registry_json("", R"("links":[],"x":1})"), false},
      {"an unknown folder member", registry_json(folder_json(kFolderA, "n1", R"("colour":1,)")), false},
      {"a repeated member", registry_json("", R"("links":[],"links":[]})"), false},
      {"an interval beyond eight bits",
       R"({"schema_version":1,"routing_revision":0,"interval_minutes":300,"auto_merge_simple":false,"folders":[],)"
       R"("links":[]})",
       false},
      {"a negative revision",
       R"({"schema_version":1,"routing_revision":-1,"interval_minutes":5,"auto_merge_simple":false,"folders":[],)"
       R"("links":[]})",
       false},
      {"a fractional interval",
       R"({"schema_version":1,"routing_revision":0,"interval_minutes":5.5,"auto_merge_simple":false,"folders":[],)"
       R"("links":[]})",
       false},
      {"a link of one id", registry_json("", R"("links":[["a"]]})"), false},
      {"a link of three ids", registry_json("", R"("links":[["a","b","c"]]})"), false},
      {"a link as an object", registry_json("", R"("links":[{"first":"a","second":"b"}]})"), false},
      {"a null folder name",
       registry_json(std::string(R"({"id":")") + kFolderA +
                     R"(","name":null,"location":"/l","connected":true,"paused":false,"checkpoint_namespace":"n"})"),
       false},
      {"a flag given as a number", registry_json(folder_json(kFolderA, "n1", R"("sync_local":1,)")), false},
      {"text after the value", registry_json("") + " x", false},
      {"white space around the value", " \n" + registry_json(one) + " \t", true},
      {"a null default folder", registry_json(one).replace(1, 0, R"("default_folder_id":null,)"), true},
      {"a positional folder", registry_json(positional_folder), true},
      {"a positional registry without exclusions", std::string("[1,0,5,false,null,[") + positional_folder + "],[]]",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core::Connection db = open_registry_db();
    store_registry_text(db, c.text);
    auto loaded = load_shared_folder_registry(db);
    EXPECT_EQ(loaded.has_value(), c.loads) << (loaded ? "" : loaded.error().full_text());
  }

  // Withdrawn folders read as a set; a path named twice keeps its later value.
  core::Connection db = open_registry_db();
  store_registry_text(db, registry_json(one + "," + folder_json(kFolderB, "n2"),
                                        std::string(R"("links":[],"excluded_paths":{"notes/x.md":["zz"],)") +
                                            R"("notes/x.md":[")" + kFolderB + R"(",")" + kFolderA + R"(",")" +
                                            kFolderB + R"("]}})"));
  auto loaded = load_shared_folder_registry(db);
  ASSERT_TRUE(loaded.has_value()) << loaded.error().full_text();
  EXPECT_EQ(loaded->excluded_paths.at("notes/x.md"), (std::vector<std::string>{kFolderA, kFolderB}));
}

TEST(SharedFolderRegistry, ValidationReportsTheFirstBrokenRule) {
  struct Case {
    const char* name;
    void (*change)(Registry&);
    const char* message;  // null: valid
  };
  const Case cases[] = {
      {"the base registry", [](Registry&) {}, nullptr},
      {"schema 2 before anything else",
       [](Registry& r) {
         r.schema_version = 2;
         r.interval_minutes = 0;
         r.folders[0].id = "x";
       },
       "Unsupported Shared folders settings version"},
      {"interval 0", [](Registry& r) { r.interval_minutes = 0; }, "Sync interval must be between 1 and 10 minutes"},
      {"interval 11", [](Registry& r) { r.interval_minutes = 11; }, "Sync interval must be between 1 and 10 minutes"},
      {"interval 1", [](Registry& r) { r.interval_minutes = 1; }, nullptr},
      {"interval 10", [](Registry& r) { r.interval_minutes = 10; }, nullptr},
      {"an id that is no UUID", [](Registry& r) { r.folders[1].id = "not-a-uuid"; },
       "Invalid Shared folder ID: Invalid UUID"},
      {"an id in braces", [](Registry& r) { r.folders[1].id = "{00000000-0000-4000-8000-00000000000c}"; r.links.clear(); }, nullptr},
      {"an id as 32 digits", [](Registry& r) { r.folders[1].id = "0000000000004000800000000000000c"; r.links.clear(); }, nullptr},
      {"a urn id", [](Registry& r) { r.folders[1].id = "urn:uuid:00000000-0000-4000-8000-00000000000c"; r.links.clear(); }, nullptr},
      {"upper and lower case of one UUID are two ids",
       [](Registry& r) {
         r.folders[1].id = "00000000-0000-4000-8000-00000000000A";
         r.links.clear();
       },
       nullptr},
      {"a repeated id",
       [](Registry& r) {
         r.folders[1].id = r.folders[0].id;
         r.links.clear();
       },
       "Duplicate Shared folder ID"},
      {"a blank name", [](Registry& r) { r.folders[0].name = " \u3000 "; }, "Invalid Shared folder name"},
      {"a name with a tab", [](Registry& r) { r.folders[0].name = "a\tb"; }, "Invalid Shared folder name"},
      {"a name with U+0085", [](Registry& r) { r.folders[0].name = "a\u0085b"; }, "Invalid Shared folder name"},
      {"two folders with one name", [](Registry& r) { r.folders[1].name = r.folders[0].name; }, nullptr},
      {"connected without location", [](Registry& r) { r.folders[0].location.clear(); },
       "Connected folder requires a location"},
      {"disconnected without location",
       [](Registry& r) {
         r.folders[0].location.clear();
         r.folders[0].connected = false;
       },
       nullptr},
      {"a namespace with _", [](Registry& r) { r.folders[0].checkpoint_namespace = "a_b"; },
       "Invalid or duplicate checkpoint namespace"},
      {"a namespace with .", [](Registry& r) { r.folders[0].checkpoint_namespace = "a.b"; },
       "Invalid or duplicate checkpoint namespace"},
      {"an empty namespace", [](Registry& r) { r.folders[0].checkpoint_namespace.clear(); },
       "Invalid or duplicate checkpoint namespace"},
      {"a shared namespace", [](Registry& r) { r.folders[1].checkpoint_namespace = r.folders[0].checkpoint_namespace; },
       "Invalid or duplicate checkpoint namespace"},
      {"an unknown default folder", [](Registry& r) { r.default_folder_id = "00000000-0000-4000-8000-0000000000ff"; },
       "Unknown default Shared folder"},
      {"a known default folder", [](Registry& r) { r.default_folder_id = r.folders[1].id; }, nullptr},
      {"an excluded note ending in .txt", [](Registry& r) { r.excluded_paths["notes/x.txt"] = {}; },
       "Invalid Shared folder document path"},
      {"an excluded nested note", [](Registry& r) { r.excluded_paths["notes/a/x.md"] = {}; },
       "Invalid Shared folder document path"},
      {"an excluded label", [](Registry& r) { r.excluded_paths["labels/l.json"] = {r.folders[0].id}; }, nullptr},
      {"an exclusion naming no folder", [](Registry& r) { r.excluded_paths["notes/x.md"] = {"elsewhere"}; },
       "Unknown cleanup destination"},
      {"a link with the larger id first",
       [](Registry& r) { std::swap(r.links[0].first, r.links[0].second); }, "Invalid or duplicate Shared folder link"},
      {"a link of a folder to itself", [](Registry& r) { r.links[0].second = r.links[0].first; },
       "Invalid or duplicate Shared folder link"},
      {"a link given twice", [](Registry& r) { r.links.push_back(r.links[0]); },
       "Invalid or duplicate Shared folder link"},
      {"a link to an unknown folder", [](Registry& r) { r.links[0].second = "ffffffff-0000-4000-8000-000000000000"; },
       "Invalid or duplicate Shared folder link"},
      {"a link without folders", [](Registry& r) { r.folders.clear(); }, "Invalid or duplicate Shared folder link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Registry registry;
    registry.folders = {valid_folder(kFolderA, "ns-a"), valid_folder(kFolderB, "ns-b")};
    registry.links = {{kFolderA, kFolderB}};
    c.change(registry);
    auto checked = validate_shared_folder_registry(registry);
    if (c.message == nullptr) {
      EXPECT_TRUE(checked.has_value()) << checked.error().full_text();
    } else {
      ASSERT_FALSE(checked.has_value());
      EXPECT_EQ(checked.error().full_text(), c.message);
    }
  }
}

TEST(SharedFolderRegistry, DocumentPathRule) {
  const char* const valid[] = {"notes/a.md", "runs/r.md", "folders/f.json", "labels/l.json", "notes/.md",
                               "notes/a b.md"};
  const char* const invalid[] = {"",           "notes/a.json",   "labels/l.md",  "assets/x.png", "notes/a/b.md",
                                 "/notes/a.md", "Notes/a.md",    "notes/a\\b.md", "notes/c:d.md", "notes",
                                 "trash/a.md",  "notes/a.MD",    "./a.md",        "notes/../a.md"};
  for (const char* path : valid) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(validate_shared_folder_document_path(path).has_value());
  }
  for (const char* path : invalid) {
    SCOPED_TRACE(path);
    auto checked = validate_shared_folder_document_path(path);
    ASSERT_FALSE(checked.has_value());
    EXPECT_EQ(checked.error().full_text(), "Invalid Shared folder document path");
  }
}

TEST(SharedFolderRegistry, SaveWritesTheCompactFormAndMarksTheRegistry) {
  core::Connection c = open_registry_db();
  Registry registry;
  registry.routing_revision = 9;
  registry.folders = {valid_folder(kFolderB, "ns-b"), valid_folder(kFolderA, "ns-a")};
  registry.default_folder_id = kFolderA;
  registry.excluded_paths["notes/x.md"] = {kFolderB, kFolderA, kFolderB};
  ASSERT_TRUE(save_shared_folder_registry(c, registry).has_value());
  EXPECT_EQ(stored_registry_text(c),
            std::string(R"({"schema_version":1,"routing_revision":9,"interval_minutes":5,"auto_merge_simple":false,)"
                        R"("folders":[{"id":")") +
                kFolderB +
                R"(","name":"Team","location":"/team","connected":true,"paused":false,"sync_local":false,)"
                R"("checkpoint_namespace":"ns-b"},{"id":")" +
                kFolderA +
                R"(","name":"Team","location":"/team","connected":true,"paused":false,"sync_local":true,)"
                R"("checkpoint_namespace":"ns-a"}],"links":[],"excluded_paths":{"notes/x.md":[")" +
                kFolderA + R"(",")" + kFolderB + R"("]}})");
  EXPECT_EQ(routing_marks(c), std::vector<std::string>{""});
  auto loaded = load_shared_folder_registry(c);
  ASSERT_TRUE(loaded.has_value()) << loaded.error().full_text();
  EXPECT_EQ(loaded->routing_revision, 9u);
  EXPECT_TRUE(loaded->folders[1].sync_local);

  // A registry that breaks a rule is refused and the stored row stays.
  const std::string before = stored_registry_text(c);
  registry.interval_minutes = 0;
  auto refused = save_shared_folder_registry(c, registry);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().full_text(), "Sync interval must be between 1 and 10 minutes");
  EXPECT_EQ(stored_registry_text(c), before);

  // A stored registry that breaks a rule fails every load with that rule's message.
  store_registry_text(c, registry_json(folder_json("nope", "n1")));
  auto broken = load_shared_folder_registry(c);
  ASSERT_FALSE(broken.has_value());
  EXPECT_EQ(broken.error().message(), "Invalid Shared folder ID");
}

TEST(SharedFolderRegistry, SavingLeavesTheCallersValueAndMarksOnce) {
  core::Connection c = open_registry_db();
  Registry registry;
  registry.folders = {valid_folder(kFolderA, "ns-a"), valid_folder(kFolderB, "ns-b")};
  registry.default_folder_id = kFolderB;
  registry.links = {{kFolderA, kFolderB}};
  const Registry before = registry;
  ASSERT_TRUE(save_shared_folder_registry(c, registry).has_value());
  EXPECT_EQ(registry, before);  // the caller's default folder stays
  const std::string first = stored_registry_text(c);
  EXPECT_EQ(first.find("default_folder_id"), std::string::npos);
  EXPECT_EQ(first.find("excluded_paths"), std::string::npos);
  EXPECT_NE(first.find(std::string(R"("links":[[")") + kFolderA + R"(",")" + kFolderB + R"("]])"), std::string::npos)
      << first;
  ASSERT_TRUE(save_shared_folder_registry(c, registry).has_value());
  EXPECT_EQ(stored_registry_text(c), first);
  EXPECT_EQ(routing_marks(c), std::vector<std::string>{""});

  Registry expected = registry;
  expected.default_folder_id.reset();
  expected.folders[1].sync_local = true;
  EXPECT_EQ(load_shared_folder_registry(c).value(), expected);

  // Equality is positional: the same folders in another order differ.
  Registry swapped = expected;
  std::swap(swapped.folders[0], swapped.folders[1]);
  EXPECT_NE(swapped, expected);

  // A refused registry writes and marks nothing.
  core::Connection fresh = open_registry_db();
  registry.interval_minutes = 11;
  EXPECT_FALSE(save_shared_folder_registry(fresh, registry).has_value());
  EXPECT_EQ(stored_registry_text(fresh), "<none>");
  EXPECT_EQ(routing_marks(fresh), std::vector<std::string>{});
}

}  // namespace
}  // namespace quillet::documents
