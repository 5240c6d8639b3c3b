#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/crypto.h"
#include "core/sqlite.h"
#include "documents/shared_folders/assignments.h"
#include "documents/shared_folders/registry.h"
#include "documents/store/areas.h"
#include "documents/store/deletion_intents.h"
#include "documents/store/paths.h"
#include "documents/store/pending.h"
#include "documents/store/store.h"
#include "documents/test_store.h"
#include "events/change_hooks.h"

namespace quillet::documents {
namespace {

namespace fs = std::filesystem;

// A publication whose projections come from a map the test fills: (kind, id) -> document.
class Publication : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(open_document_store().has_value());
    events::change_hooks().set_documents_saved([this] { ++saved_; });
    services_.project = [this](core::Connection&, std::string_view kind,
                               std::string_view id) -> core::Result<std::optional<Document>> {
      const auto found = projections_.find({std::string(kind), std::string(id)});
      if (found == projections_.end()) return std::nullopt;
      return found->second;
    };
  }
  void TearDown() override { events::change_hooks().set_documents_saved({}); }

  void project(const std::string& kind, const std::string& id, const std::string& doc_kind, const std::string& doc_id,
               const std::string& body = "", nlohmann::json metadata = nlohmann::json::object()) {
    Document d;
    d.kind = doc_kind;
    d.id = doc_id;
    d.body = body;
    d.metadata = std::move(metadata);
    // Publication brings a note's memo row in line with its document and carries its references forward: every
    // projected note has a row and, as the memo projection gives them, its text layers and reference lists.
    if (doc_kind == "note") {
      for (const char* list : {"tags", "categories", "links", "selectionLinks"}) {
        if (!d.metadata.contains(list)) d.metadata[list] = nlohmann::json::array();
      }
      nlohmann::json& memo = d.metadata["memo"];
      if (!memo.contains("source_text")) memo["source_text"] = body;
      if (!memo.contains("processed_text")) memo["processed_text"] = "";
      if (column("SELECT count(*) FROM memos WHERE id='" + doc_id + "'") == "0") {
        store_.memo({.id = doc_id, .content = body});
      }
    }
    projections_[{kind, id}] = d;
  }
  void dirty(const std::string& kind, const std::string& id) {
    store_.exec("INSERT INTO document_dirty VALUES('" + kind + "','" + id + "') ON CONFLICT DO NOTHING");
  }
  core::Result<void> publish(const std::vector<DocumentFileChange>& files = {}) {
    return publish_dirty_documents(store_.db(), files, std::nullopt, services_);
  }
  std::string column(const std::string& sql) {
    auto st = store_.db().prepare(sql);
    EXPECT_TRUE(st.has_value()) << sql;
    return st->query_one([](const core::Statement& r) { return r.column_text(0); })->value_or("<none>");
  }
  std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  test_support::TestStore store_;
  const fs::path root_ = document_store_dir();
  std::map<std::pair<std::string, std::string>, Document> projections_;
  PublicationServices services_;
  int saved_ = 0;
};

TEST_F(Publication, NothingToDoWritesNothing) {
  ASSERT_TRUE(publish().has_value());
  EXPECT_FALSE(fs::exists(root_ / "pending"));
  EXPECT_EQ(saved_, 0);
}

TEST_F(Publication, NoteLifeCycle) {
  project("note", "m1", "note", "m1", "First\n");
  dirty("note", "m1");
  ASSERT_TRUE(publish().has_value());
  const fs::path file = root_ / "library/notes/m1.md";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(saved_, 1);
  EXPECT_TRUE(column("SELECT checksum FROM document_records WHERE path='notes/m1.md'").starts_with("dirty:"));
  EXPECT_EQ(column("SELECT operation || ' ' || document || ' ' || outcome FROM document_journal"),
            "save notes/m1.md saved");
  EXPECT_EQ(column("SELECT origin_id FROM document_origins WHERE document_path='notes/m1.md'"), "local");
  EXPECT_EQ(column("SELECT count(*) FROM document_dirty"), "0");
  auto library = load_library_documents();
  ASSERT_TRUE(library.has_value()) << library.error().full_text();
  EXPECT_EQ(library->at("notes/m1.md").body, "First\n");

  // Unchanged: no file, no record, no journal row, no announcement.
  dirty("note", "m1");
  ASSERT_TRUE(publish().has_value());
  EXPECT_EQ(saved_, 1);
  EXPECT_EQ(column("SELECT count(*) FROM document_journal"), "1");
  EXPECT_FALSE(fs::exists(root_ / "recovery/notes/m1.md"));

  // Changed: the previous version goes to recovery.
  project("note", "m1", "note", "m1", "Second\n");
  dirty("note", "m1");
  ASSERT_TRUE(publish().has_value());
  EXPECT_EQ(saved_, 2);
  EXPECT_TRUE(slurp(file).starts_with("Second\n"));
  EXPECT_TRUE(slurp(root_ / "recovery/notes/m1.md").starts_with("First\n"));

  // Gone: to Trash, with a deletion intent, its record forgotten.
  projections_.clear();
  dirty("note", "m1");
  ASSERT_TRUE(publish().has_value());
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(slurp(root_ / "trash/notes/m1.md").starts_with("Second\n"));
  EXPECT_EQ(saved_, 3);
  EXPECT_EQ(column("SELECT count(*) FROM document_records"), "0");
  EXPECT_EQ(column("SELECT operation FROM document_journal ORDER BY rowid DESC LIMIT 1"), "trash");
  auto queue = load_deletion_intents(root_);
  ASSERT_TRUE(queue.has_value());
  EXPECT_TRUE(queue->intents.contains("notes/m1.md"));

  // Published again: the intent is withdrawn.
  project("note", "m1", "note", "m1", "Third\n");
  dirty("note", "m1");
  ASSERT_TRUE(publish().has_value());
  EXPECT_TRUE(load_deletion_intents(root_)->intents.empty());
}

TEST_F(Publication, UnfinishedRunsStayAndDeviceOnlyNotesLeaveNoIntent) {
  store_.exec(
      "INSERT INTO agent_reports(id,session_id,status,created_at,updated_at) VALUES('r1','s','active','t','t')");
  project("run", "r1", "run", "r1", "answer\n");
  project("note", "fast", "note", "fast", "quick\n", {{"memo", {{"is_fast_record", true}}}});
  dirty("run", "r1");
  dirty("note", "fast");
  ASSERT_TRUE(publish().has_value());
  EXPECT_EQ(saved_, 1);  // the run; the fast-record note stays on this device unannounced
  ASSERT_TRUE(fs::exists(root_ / "library/runs/r1.md"));

  projections_.clear();  // the run is running again (no document), the note is deleted
  dirty("run", "r1");
  dirty("note", "fast");
  ASSERT_TRUE(publish().has_value());
  EXPECT_TRUE(fs::exists(root_ / "library/runs/r1.md"));
  EXPECT_FALSE(fs::exists(root_ / "library/notes/fast.md"));
  EXPECT_TRUE(fs::exists(root_ / "trash/notes/fast.md"));
  EXPECT_FALSE(fs::exists(root_ / kDeletionQueuePath));
  EXPECT_EQ(saved_, 1);
}

TEST_F(Publication, LabelFileLiesWhereReadersLookEvenForAnUnusualId) {
  // An imported label may carry any valid identity; its file must be the one document_relative_path names, or the
  // next read of the library fails and blocks start-up.
  store_.exec(
      "INSERT INTO tags(id,name) VALUES(7,'Work'); INSERT INTO document_label_ids VALUES('tag',7,'Work.2024 "
      "\xC3\xA9')");
  project("tag", "+7", "label", "Work.2024 \xC3\xA9", "", {{"kind", "tag"}, {"name", "Work"}});
  dirty("tag", "+7");
  ASSERT_TRUE(publish().has_value());
  EXPECT_TRUE(fs::exists(root_ / "library/labels" / ("~" + core::sha256_hex("Work.2024 \xC3\xA9") + ".json")));
  auto library = load_library_documents();
  ASSERT_TRUE(library.has_value()) << library.error().full_text();
  EXPECT_EQ(library->size(), 1u);
}

TEST_F(Publication, RepublishingCarriesTheLibraryVersionForward) {
  project("folder", "f1", "folder", "f1", "", {{"kept", "from the library"}, {"updated_at", "1"}});
  dirty("folder", "f1");
  ASSERT_TRUE(publish().has_value());
  EXPECT_EQ(saved_, 1);
  EXPECT_EQ(column("SELECT origin_id FROM document_origins WHERE document_path='folders/f1.json'"), "local");

  // The projection no longer names "kept": the library's value is carried into the new file. Only a volatile
  // member changed, so nothing is announced and no previous version is kept.
  project("folder", "f1", "folder", "f1", "", {{"updated_at", "2"}});
  dirty("folder", "f1");
  ASSERT_TRUE(publish().has_value());
  EXPECT_EQ(saved_, 1);
  EXPECT_FALSE(fs::exists(root_ / "recovery/folders/f1.json"));
  auto library = load_library_documents();
  ASSERT_TRUE(library.has_value()) << library.error().full_text();
  const nlohmann::json& metadata = library->at("folders/f1.json").metadata;
  EXPECT_EQ(metadata.at("kept"), "from the library");
  EXPECT_EQ(metadata.at("updated_at"), "2");
}

TEST_F(Publication, ReportsOfADeletedMemoKeepTheRoutingOfItsNote) {
  constexpr const char* kFolder = "6ba7b810-9dad-11d1-80b4-00c04fd430c8";
  Registry registry;
  registry.folders.push_back(SharedFolder{.id = kFolder,
                                          .name = "Shared",
                                          .location = "/shared",
                                          .connected = true,
                                          .checkpoint_namespace = "shared"});
  ASSERT_TRUE(save_shared_folder_registry(store_.db(), registry).has_value());
  ASSERT_TRUE(assign_document_shared_folders(store_.db(), "notes/m1.md", {kFolder}).has_value());
  ASSERT_TRUE(record_document_origin(store_.db(), "notes/m1.md", "local").has_value());
  store_.memo({.id = "m1", .content = "x"});
  store_.exec(
      "INSERT INTO agent_reports(id,memo_id,session_id,status,created_at,updated_at) "
      "VALUES('r1','m1','s','completed','t','t')");
  ASSERT_TRUE(publish().has_value());
  store_.exec("DELETE FROM memos WHERE id='m1'");
  EXPECT_EQ(column("SELECT owner_id FROM document_orphan_reports WHERE report_id='r1'"), "m1");

  ASSERT_TRUE(publish().has_value());
  EXPECT_EQ(column("SELECT group_concat(shared_folder_id) FROM document_shared_folders "
                   "WHERE document_path='runs/r1.md'"),
            kFolder);
  EXPECT_EQ(column("SELECT origin_id FROM document_origins WHERE document_path='runs/r1.md'"), "local");
  EXPECT_EQ(column("SELECT count(*) FROM document_orphan_reports"), "0");
  EXPECT_EQ(column("SELECT count(*) FROM document_routing_dirty"), "0");  // carried by the device commit
}

TEST_F(Publication, RefusalsLeaveTheStoreUnchanged) {
  struct Case {
    std::string name;
    std::function<void(Publication&)> setup;
    std::vector<DocumentFileChange> files;
    std::string error;
  };
  const std::string queue = std::string(kDeletionQueuePath);
  const Case cases[] = {
      {"unknown kind", [](Publication& t) { t.dirty("memo", "m1"); }, {}, "Invalid dirty document kind"},
      {"label id not a number", [](Publication& t) { t.dirty("tag", "x7"); }, {}, ""},
      {"two paths equal but for case",
       [](Publication& t) {
         t.project("note", "ab", "note", "ab");
         t.project("note", "AB", "note", "AB");
         t.dirty("note", "ab");
         t.dirty("note", "AB");
       },
       {},
       "Document identities differ only by letter case; cannot safely store both files"},
      {"recorded path equal but for case",
       [](Publication& t) {
         t.store_.exec("INSERT INTO document_records VALUES('notes/AB.md','x')");
         t.project("note", "ab", "note", "ab");
         t.dirty("note", "ab");
       },
       {},
       "Document identities differ only by letter case; cannot safely store both files"},
      {"queue twice", [](Publication&) {}, {{queue, "{}"}, {queue, "{}"}}, "Duplicate deletion queue update"},
      {"queue removed", [](Publication&) {}, {{queue, std::nullopt}}, "Cannot remove the deletion queue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store_.exec("DELETE FROM document_dirty; DELETE FROM document_records");
    projections_.clear();
    c.setup(*this);
    auto published = publish(c.files);
    ASSERT_FALSE(published.has_value());
    if (!c.error.empty()) {
      EXPECT_EQ(published.error().message(), c.error);
    }
    EXPECT_FALSE(fs::exists(root_ / "library"));
    EXPECT_FALSE(fs::exists(root_ / "pending/ready.json"));
  }
}

TEST_F(Publication, DeviceStateAloneTravelsInADeviceCommit) {
  store_.exec("INSERT INTO document_agent_activity VALUES('p1',1,'t')");
  dirty("activity", "p1");
  dirty("structure", "all");
  dirty("folder", "group_root");
  store_.exec("BEGIN");
  ASSERT_TRUE(publish().has_value());
  EXPECT_FALSE(fs::exists(root_ / "library"));
  EXPECT_EQ(column("SELECT count(*) FROM document_device_commits"), "1");
  const std::string id = column("SELECT id FROM document_device_commits");
  EXPECT_TRUE(fs::exists(root_ / "device-commits" / (id + ".json")));
  EXPECT_EQ(column("SELECT count(*) FROM document_dirty"), "0");
  EXPECT_EQ(saved_, 0);
  store_.exec("COMMIT");

  // Outside a transaction the publication removes the settled commits itself, this one and the one before.
  dirty("activity", "p1");
  ASSERT_TRUE(publish().has_value());
  EXPECT_EQ(column("SELECT count(*) FROM document_device_commits"), "0");
  EXPECT_TRUE(fs::is_empty(root_ / "device-commits"));
}

TEST_F(Publication, GivenQueueIsStagedAfterTheDeviceCommit) {
  DocumentFileChange given{std::string(kDeletionQueuePath), R"({"intents":{},"moves":{}})"};
  ASSERT_TRUE(publish({given}).has_value());
  EXPECT_EQ(slurp(root_ / kDeletionQueuePath), R"({"intents":{},"moves":{}})");
}

TEST_F(Publication, DeletionQueueIsReadUnderTheLockThatCommitsIt) {
  // Another writer holds a batch that replaces the queue. A publication that deletes a document meanwhile must
  // build on that writer's queue, not on the one it could have read before the lock was free.
  project("note", "m1", "note", "m1", "x\n");
  dirty("note", "m1");
  ASSERT_TRUE(publish().has_value());
  projections_.clear();
  dirty("note", "m1");

  auto other = open_pending_batch(root_);
  ASSERT_TRUE(other.has_value());
  auto publication = std::async(std::launch::async, [&] { return publish().has_value(); });
  DeletionQueue theirs;
  ASSERT_TRUE(put_plain_deletion_intent(theirs, "notes/theirs.md").has_value());
  ASSERT_TRUE(stage_deletion_queue(theirs, *other).has_value());
  ASSERT_TRUE(commit_pending_batch(std::move(*other)).has_value());
  ASSERT_TRUE(publication.get());

  auto queue = load_deletion_intents(root_);
  ASSERT_TRUE(queue.has_value());
  EXPECT_TRUE(queue->intents.contains("notes/theirs.md"));
  EXPECT_TRUE(queue->intents.contains("notes/m1.md"));
}

TEST_F(Publication, ReleasedAttachmentAssetsAreRequestedForDeletion) {
  const std::string kept = "assets/" + std::string(64, 'a') + ".png";
  const std::string dropped = "assets/" + std::string(64, 'b') + ".png";
  project("note", "m1", "note", "m1", "x\n",
          {{"files", {{{"filename", "a.png"}, {"asset", kept}}, {{"filename", "b.png"}, {"asset", dropped}}}}});
  dirty("note", "m1");
  ASSERT_TRUE(publish().has_value());
  EXPECT_FALSE(fs::exists(root_ / "exchange/asset-deletions.json"));

  project("note", "m1", "note", "m1", "x\n", {{"files", {{{"filename", "a.png"}, {"asset", kept}}}}});
  dirty("note", "m1");
  ASSERT_TRUE(publish_dirty_documents(store_.db(), {}, std::vector<std::string>{"/sync"}, services_).has_value());
  const auto requests = nlohmann::json::parse(slurp(root_ / "exchange/asset-deletions.json"));
  const auto& for_sync = requests.at(core::sha256_hex("/sync"));
  EXPECT_EQ(for_sync.size(), 1u);
  EXPECT_EQ(for_sync.at(dropped).at("filenames"), nlohmann::json::array({"b.png"}));
}

TEST_F(Publication, RepairRebuildsTheDatabaseFromTheStore) {
  store_.memo({.id = "orphan", .content = "not in the library"});
  // The checkpoint of a run still going, whose document was never written, comes back into the rebuilt index.
  store_.exec(
      "INSERT INTO agent_run_state VALUES('live','{\"id\":\"live\",\"session_id\":\"s\",\"status\":\"active\","
      "\"created_at\":\"t\",\"updated_at\":\"t\"}')");
  ASSERT_TRUE(repair_database_from_store(store_.db()).has_value());
  EXPECT_EQ(column("SELECT count(*) FROM memos"), "0");
  EXPECT_EQ(column("SELECT id || status FROM agent_reports"), "liveactive");

  // A library that cannot be read fails the repair, and so the write that needed it.
  fs::create_directories(root_ / "library");
  std::ofstream(root_ / "library/notes") << "not a folder";
  store_.memo({.id = "kept", .content = "stays while the store is unreadable"});
  auto repaired = repair_database_from_store(store_.db());
  ASSERT_FALSE(repaired.has_value());
  EXPECT_EQ(column("SELECT count(*) FROM memos"), "1");
}

}  // namespace
}  // namespace quillet::documents
