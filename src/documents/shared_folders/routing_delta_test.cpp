#include "documents/shared_folders/routing_delta.h"

#include <gtest/gtest.h>

#include "core/json/codec_io.h"
#include "core/test_support/codec_check.h"
#include "documents/shared_folders/assignments.h"
#include "documents/shared_folders/orphan_reports.h"
#include "documents/shared_folders/placement.h"
#include "documents/test_store.h"

namespace quillet::documents {
namespace {

using Ids = std::set<std::string>;
using Paths = std::vector<std::string>;

const std::string kA = "00000000-0000-4000-8000-00000000000a";
const std::string kB = "00000000-0000-4000-8000-00000000000b";

// A document store with the routing objects of the connection and a registry of two connected folders.
class RoutingStore : public test_support::TestStore {
 public:
  RoutingStore() {
    auto created = create_shared_folder_routing_tables(db());
    EXPECT_TRUE(created.has_value()) << created.error().full_text();
    Registry r;
    r.folders = {SharedFolder{kA, "A", "/a", true, false, false, "na"},
                 SharedFolder{kB, "B", "/b", true, false, false, "nb"}};
    save(r);
    clear_marks();
  }

  void save(const Registry& r) {
    auto saved = save_shared_folder_registry(db(), r);
    ASSERT_TRUE(saved.has_value()) << saved.error().full_text();
  }
  Registry registry() { return load_shared_folder_registry(db()).value(); }
  void clear_marks() { exec("DELETE FROM document_routing_dirty"); }
  Paths marks() {
    Paths out;
    auto st = db().prepare("SELECT path FROM document_routing_dirty ORDER BY path");
    EXPECT_TRUE(st->for_each_row([&](const core::Statement& r) { out.push_back(r.column_text(0)); }).has_value());
    return out;
  }
  void assign(const std::string& path, const Ids& ids) {
    auto done = assign_document_shared_folders(db(), path, ids);
    ASSERT_TRUE(done.has_value()) << done.error().full_text();
  }
  Ids assigned(const std::string& path) { return document_shared_folder_ids(db(), path).value(); }
  std::optional<std::string> origin(const std::string& path) { return lookup_document_origin(db(), path).value(); }
  void report(const std::string& id, const std::string& memo_id) {
    exec("INSERT INTO agent_reports(id,session_id,created_at,updated_at,memo_id) VALUES('" + id + "','s','t','t','" +
         memo_id + "')");
  }
  RoutingDelta orphans(const std::vector<std::string>& memo_ids = {}) {
    auto delta = route_orphan_reports(db(), memo_ids);
    EXPECT_TRUE(delta.has_value()) << delta.error().full_text();
    return delta.value_or(RoutingDelta{});
  }
  void apply(const RoutingDelta& delta) {
    auto done = apply_routing_delta(delta, db());
    ASSERT_TRUE(done.has_value()) << done.error().full_text();
  }
};

std::string error_text(const core::Result<void>& r) { return r ? "" : r.error().full_text(); }

TEST(RoutingWriters, AssignmentsAndOrigins) {
  RoutingStore s;
  struct Case {
    std::string path;
    Ids ids;
    const char* message;
  };
  const Case refused[] = {
      {"notes/a.txt", {}, "Invalid Shared folder document path"},
      {"assets/x.png", {kA}, "Invalid Shared folder document path"},
      {"notes/a.md", {kA, "00000000-0000-4000-8000-0000000000ff"}, "Unknown Shared folder assignment"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(error_text(assign_document_shared_folders(s.db(), c.path, c.ids)), c.message);
  }
  EXPECT_EQ(s.marks(), Paths{});

  s.assign("notes/a.md", {kB, kA});
  EXPECT_EQ(s.assigned("notes/a.md"), (Ids{kA, kB}));
  EXPECT_EQ(s.marks(), Paths{"notes/a.md"});
  s.clear_marks();
  const auto rows = [&] {
    auto st = s.db().prepare("SELECT group_concat(rowid || shared_folder_id) FROM document_shared_folders");
    return st->query_one([](const core::Statement& r) { return r.column_text(0); })->value_or("");
  };
  const std::string before = rows();
  s.assign("notes/a.md", {kA, kB});  // unchanged: still marked, rows left as they are
  EXPECT_EQ(s.marks(), Paths{"notes/a.md"});
  EXPECT_EQ(rows(), before);
  s.assign("notes/a.md", {});
  EXPECT_EQ(s.assigned("notes/a.md"), Ids{});

  s.clear_marks();
  EXPECT_EQ(error_text(record_document_origin(s.db(), "notes/a.md", "elsewhere")), "Invalid document origin: Invalid UUID");
  EXPECT_EQ(error_text(record_document_origin(s.db(), "notes/a", "local")), "Invalid Shared folder document path");
  EXPECT_EQ(s.origin("notes/a.md"), std::nullopt);
  EXPECT_EQ(error_text(record_document_origin(s.db(), "notes/a.md", "local")), "");
  EXPECT_EQ(error_text(record_document_origin(s.db(), "runs/r.md", "{" + kA + "}")), "");
  EXPECT_EQ(s.marks(), (Paths{"notes/a.md", "runs/r.md"}));
  s.clear_marks();
  EXPECT_EQ(error_text(record_document_origin(s.db(), "notes/a.md", kB)), "");  // the first origin stays
  EXPECT_EQ(s.origin("notes/a.md"), "local");
  EXPECT_EQ(s.marks(), Paths{});

  // With no folders at all, any non-empty set is refused.
  s.exec("DELETE FROM sync_local");
  EXPECT_EQ(error_text(assign_document_shared_folders(s.db(), "notes/a.md", {kA})), "Unknown Shared folder assignment");
}

TEST(RoutingDeltas, CollectFollowsTheMarks) {
  RoutingStore s;
  // No marks: the empty delta, without reading the registry (a broken one would fail the read).
  s.exec("UPDATE sync_local SET value='broken' WHERE key='shared-folders'");
  auto none = collect_routing_delta(s.db());
  ASSERT_TRUE(none.has_value()) << none.error().full_text();
  EXPECT_TRUE(none->empty());

  Registry r;
  r.folders = {SharedFolder{kA, "A", "/a", true, false, false, "na"}};
  s.save(r);
  RoutingDelta only_registry = collect_routing_delta(s.db()).value();
  EXPECT_EQ(only_registry.registry, r);
  EXPECT_TRUE(only_registry.assignments.empty());
  EXPECT_TRUE(only_registry.origins.empty());

  s.clear_marks();
  s.assign("notes/b.md", {kA});
  s.assign("notes/a.md", {kA});
  s.assign("notes/a.md", {});  // rows removed: an empty assignment
  ASSERT_TRUE(record_document_origin(s.db(), "notes/b.md", "local").has_value());
  RoutingDelta delta = collect_routing_delta(s.db()).value();
  EXPECT_EQ(delta.registry, std::nullopt);
  EXPECT_EQ(delta.assignments, (std::vector<Assignment>{{"notes/a.md", {}}, {"notes/b.md", {kA}}}));
  EXPECT_EQ(delta.origins, (std::map<std::string, std::string>{{"notes/b.md", "local"}}));

  // The stored form inside a device commit: an absent registry is null.
  EXPECT_EQ(core::json::to_text(delta),
            R"({"registry":null,"assignments":[{"document_path":"notes/a.md","folder_ids":[]},)"
            R"({"document_path":"notes/b.md","folder_ids":[")" +
                kA + R"("]}],"origins":{"notes/b.md":"local"}})");
  EXPECT_EQ(core::json::decode_text<RoutingDelta>(core::json::to_text(delta)).value(), delta);
  delta.registry = r;
  quillet::test_support::expect_round_trip(delta);
  quillet::test_support::expect_round_trip(Assignment{"notes/a.md", {kA, kB}});
}

TEST(RoutingDeltas, ApplyWritesThroughTheWriters) {
  RoutingStore s;
  ASSERT_TRUE(record_document_origin(s.db(), "notes/kept.md", "local").has_value());
  s.clear_marks();

  RoutingDelta delta;
  Registry r = s.registry();
  r.routing_revision = 5;
  delta.registry = r;
  delta.assignments = {{"notes/a.md", {kA}}, {"notes/b.md", {kB}}};
  delta.origins = {{"notes/a.md", kB}, {"notes/kept.md", kA}};
  s.apply(delta);
  EXPECT_EQ(s.registry().routing_revision, 5u);
  EXPECT_EQ(s.assigned("notes/b.md"), Ids{kB});
  EXPECT_EQ(s.origin("notes/a.md"), kB);
  EXPECT_EQ(s.origin("notes/kept.md"), "local");
  EXPECT_EQ(s.marks(), (Paths{"", "notes/a.md", "notes/b.md"}));  // no mark for the origin that stayed

  struct Case {
    const char* name;
    RoutingDelta delta;
    const char* message;
  };
  Registry invalid = r;
  invalid.interval_minutes = 0;
  const Case refused[] = {
      {"a path given twice", {std::nullopt, {{"notes/c.md", {kA}}, {"notes/c.md", {kB}}}, {}},
       "Duplicate routing assignment"},
      {"an invalid registry", {invalid, {}, {}}, "Sync interval must be between 1 and 10 minutes"},
      {"an unknown folder", {std::nullopt, {{"notes/c.md", {"00000000-0000-4000-8000-0000000000ff"}}}, {}},
       "Unknown Shared folder assignment"},
      {"an invalid origin", {std::nullopt, {}, {{"notes/d.md", "nowhere"}}}, "Invalid document origin: Invalid UUID"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(error_text(apply_routing_delta(c.delta, s.db())), c.message);
  }
  // The assignment before the repeated path was written.
  EXPECT_EQ(s.assigned("notes/c.md"), Ids{kA});
}

TEST(OrphanReports, RunsKeepTheirNotesRouting) {
  RoutingStore s;
  EXPECT_TRUE(s.orphans().empty());  // nothing recorded, no memo given

  s.memo({.id = "m", .content = "text"});
  s.report("r1", "m");
  s.report("r2", "m");
  s.assign("notes/m.md", {kA, kB});
  s.assign("runs/r2.md", {kA});
  ASSERT_TRUE(record_document_origin(s.db(), "notes/m.md", "local").has_value());
  s.exec("DELETE FROM memos WHERE id='m'");
  s.clear_marks();

  const RoutingDelta delta = s.orphans();
  EXPECT_EQ(delta.registry, std::nullopt);
  EXPECT_EQ(delta.assignments, (std::vector<Assignment>{{"runs/r1.md", {kA, kB}}, {"runs/r2.md", {kA, kB}}}));
  EXPECT_EQ(delta.origins, (std::map<std::string, std::string>{{"runs/r1.md", "local"}, {"runs/r2.md", "local"}}));
  s.apply(delta);
  EXPECT_EQ(s.assigned("runs/r1.md"), (Ids{kA, kB}));
  EXPECT_EQ(s.origin("runs/r1.md"), "local");

  // A memo in no folder: its runs lose any assignment of their own.
  s.memo({.id = "p", .content = "text"});
  s.report("q", "p");
  s.assign("runs/q.md", {kB});
  s.exec("DELETE FROM document_orphan_reports");
  s.exec("DELETE FROM memos WHERE id='p'");
  const RoutingDelta unassigned = s.orphans();
  EXPECT_EQ(unassigned.assignments, (std::vector<Assignment>{{"runs/q.md", {}}}));
  EXPECT_TRUE(unassigned.origins.empty());
  s.apply(unassigned);
  EXPECT_EQ(s.assigned("runs/q.md"), Ids{});
}

TEST(OrphanReports, WithdrawalsRaiseTheRevisionOnlyWhenTheyChange) {
  RoutingStore s;
  Registry r = s.registry();
  r.routing_revision = 4;
  r.excluded_paths["notes/m.md"] = {kA};
  s.save(r);
  s.memo({.id = "m", .content = "text"});
  s.report("r", "m");

  // Reports of given memos are routed without the memo being deleted.
  const RoutingDelta delta = s.orphans({"m"});
  ASSERT_TRUE(delta.registry.has_value());
  EXPECT_EQ(delta.registry->routing_revision, 5u);
  EXPECT_EQ(delta.registry->excluded_paths.at("runs/r.md"), std::vector<std::string>{kA});
  s.apply(delta);

  const RoutingDelta again = s.orphans({"m"});
  EXPECT_EQ(again.registry, std::nullopt);
  EXPECT_EQ(s.registry().routing_revision, 5u);
}

TEST(OrphanReports, RecordingByTheDeletionTrigger) {
  RoutingStore s;
  auto recorded = [&s] {
    std::map<std::string, std::string> rows;
    auto st = s.db().prepare("SELECT report_id,owner_id FROM document_orphan_reports");
    EXPECT_TRUE(
        st->for_each_row([&](const core::Statement& r) { rows[r.column_text(0)] = r.column_text(1); }).has_value());
    return rows;
  };
  s.memo({.id = "m1", .content = "text"});
  s.memo({.id = "m2", .content = "text"});
  s.memo({.id = "m3", .content = "text"});
  s.report("r", "m1");
  s.exec("DELETE FROM memos WHERE id='m1'");
  s.exec("UPDATE agent_reports SET memo_id='m2' WHERE id='r'");
  s.exec("DELETE FROM memos WHERE id='m2'");
  EXPECT_EQ(recorded(), (std::map<std::string, std::string>{{"r", "m1"}}));  // the first owner stays

  // A recorded owner wins over a memo given by the caller.
  EXPECT_EQ(s.orphans({"m3"}).assignments, (std::vector<Assignment>{{"runs/r.md", {}}}));

  // During a rebuild nothing is recorded.
  s.report("t", "m3");
  s.exec("INSERT INTO document_rebuild_guard(id) VALUES(1)");
  s.exec("DELETE FROM memos WHERE id='m3'");
  EXPECT_EQ(recorded().count("t"), 0u);
}

TEST(OrphanReports, AnAssignmentToAFolderThatLeftTheRegistryDoesNotBlockTheDeletion) {
  RoutingStore s;
  s.memo({.id = "m", .content = "text"});
  s.report("r", "m");
  s.assign("notes/m.md", {kA, kB});
  Registry r = s.registry();
  r.folders.pop_back();  // folder B leaves; the note's row for it stays
  s.save(r);
  s.exec("DELETE FROM memos WHERE id='m'");
  const RoutingDelta delta = s.orphans();
  EXPECT_EQ(delta.assignments, (std::vector<Assignment>{{"runs/r.md", {kA}}}));
  s.apply(delta);
  EXPECT_EQ(s.assigned("runs/r.md"), Ids{kA});
}

}  // namespace
}  // namespace quillet::documents
