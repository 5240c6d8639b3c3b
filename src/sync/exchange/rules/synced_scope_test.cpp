#include "sync/exchange/rules/synced_scope.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "db/db.h"
#include "documents/codec/checksum_encoding.h"
#include "documents/import/import_fixture.h"
#include "documents/shared_folders/assignments.h"
#include "documents/store/deletion_intents.h"
#include "sync/exchange/rules/shared_folder_fixture.h"

namespace quillet::sync {
namespace {

using documents::Document;
using test_support::kFolderA;
using test_support::kFolderB;
using test_support::kFolderC;

Document folder_document(const std::string& id) {
  return *documents::make_checksummed_document("folder", id, {{"name", id}}, "");
}

std::string folder_path(const std::string& id) { return "folders/" + id + ".json"; }

class SyncedScope : public test_support::SharedFolderStore {
 protected:
  void SetUp() override { save_registry({.a_local = false, .link_a_b = false}); }
  std::optional<std::string> origin(const std::string& path) {
    return *store_.with([&](core::Connection& c) { return documents::lookup_document_origin(c, path); });
  }
};

TEST_F(SyncedScope, RoutesArrivingDocumentsAndRecordsWhereNewOnesCameFrom) {
  // f1 is known here and belongs to A and B; f2 is new; f3 is new but has a Trash copy; f4 is new with a purged
  // deletion intent; f5 is new with an open intent; t1 is a new label.
  const Document f1_local = folder_document("f1");
  store_.place("library", f1_local);
  assign(folder_path("f1"), {kFolderA, kFolderB});
  store_.place("trash", folder_document("f3"));
  documents::DeletionQueue queue;
  ASSERT_TRUE(documents::put_plain_deletion_intent(queue, folder_path("f4")).has_value());
  queue.intents[folder_path("f4")].purged = "fingerprint";
  ASSERT_TRUE(documents::put_plain_deletion_intent(queue, folder_path("f5")).has_value());
  store_.put(std::string(documents::kDeletionQueuePath), documents::serialize_deletion_state(queue));

  Document f1 = *documents::make_checksummed_document("folder", "f1", {{"name", "renamed"}}, "");
  const std::vector<Document> incoming = {f1, folder_document("f2"), folder_document("f3"), folder_document("f4"),
                                          folder_document("f5"), documents::test_support::tag_label("t1", "x")};
  documents::ExpectedLocal expected = {{folder_path("f1"), f1_local.checksum}};
  for (const char* id : {"f2", "f3", "f4", "f5"}) expected[folder_path(id)] = std::nullopt;
  expected["labels/t1.json"] = std::nullopt;

  auto done = import_synced_documents(store_.database(), kFolderC, incoming, expected,
                                      {folder_path("f1"), folder_path("f2")});
  ASSERT_TRUE(done.has_value()) << done.error().full_text();

  EXPECT_EQ(folders_of(folder_path("f1")), (std::set<std::string>{kFolderA, kFolderB, kFolderC}));
  EXPECT_EQ(origin(folder_path("f1")), std::nullopt) << "a known document gets no origin";
  EXPECT_EQ(folders_of(folder_path("f2")), std::set<std::string>{kFolderC});
  EXPECT_EQ(origin(folder_path("f2")), kFolderC);
  EXPECT_EQ(origin(folder_path("f3")), std::nullopt) << "it was here before (Trash)";
  EXPECT_EQ(origin(folder_path("f4")), std::nullopt) << "its deletion was purged";
  EXPECT_EQ(origin(folder_path("f5")), kFolderC) << "an open deletion intent does not prevent the origin";
  EXPECT_EQ(origin("labels/t1.json"), std::nullopt) << "labels never get an origin";
  EXPECT_TRUE(folders_of(folder_path("f3")).empty()) << "unrouted: its (empty) assignment is kept";
}

TEST_F(SyncedScope, ADisconnectedFolderRefusesEvenAnEmptyBatch) {
  save_registry({.a_local = false, .link_a_b = false, .b_connected = false});
  EXPECT_EQ(import_synced_documents(store_.database(), kFolderB, {}, {}, {}).error().message(),
            "Shared folder is not connected");
  EXPECT_EQ(import_synced_documents(store_.database(), "dddddddd-0000-4000-8000-000000000004", {}, {}, {})
                .error()
                .message(),
            "Shared folder is not connected");
}

TEST_F(SyncedScope, ThePersonalFolderImportsWithoutRouting) {
  auto done = import_synced_documents(store_.database(), "", {folder_document("f2")},
                                      {{folder_path("f2"), std::nullopt}}, {folder_path("f2")});
  ASSERT_TRUE(done.has_value()) << done.error().full_text();
  EXPECT_TRUE(store_.get("library/folders/f2.json"));
  EXPECT_TRUE(folders_of(folder_path("f2")).empty());
  EXPECT_EQ(origin(folder_path("f2")), std::nullopt);
}

TEST(SyncedScopeGuards, AStoreThatIsNotReadyStopsASharedFolderBeforeTheLock) {
  db::AppDatabase closed;  // its store counts as not ready, and it was never opened
  EXPECT_EQ(import_synced_documents(closed, kFolderA, {}, {}, {}).error().message(),
            "Document storage is not initialized; access is blocked to protect your data");
  EXPECT_EQ(import_synced_documents(closed, "", {}, {}, {}).error().message(),
            "App database not initialized. Call db::init() first.")
      << "the personal folder goes straight to the import, which reports for itself";
}

// Both would get a routed assignment entry; the import already refuses the second document, since the first one
// is then the local version of that path, which the caller did not announce.
TEST_F(SyncedScope, TwoDocumentsOfOnePathAreRefused) {
  auto done = import_synced_documents(store_.database(), kFolderC, {folder_document("f2"), folder_document("f2")},
                                      {{folder_path("f2"), std::nullopt}}, {folder_path("f2")});
  ASSERT_FALSE(done.has_value());
  EXPECT_EQ(done.error().message(), "Local document changed during sync; review it again");
  EXPECT_FALSE(store_.get("library/folders/f2.json"));
  EXPECT_TRUE(folders_of(folder_path("f2")).empty());
}

// A boundary whose holder changes the routing of a document before it lets the import run, as another writer
// would between two holds of the database lock.
class InterleavingBoundary : public documents::RepositoryBoundary {
 public:
  explicit InterleavingBoundary(documents::test_support::ImportStore& store) : store_(store) {}
  core::Result<bool> import_documents(std::vector<Document> documents, documents::ExpectedLocal expected_local,
                                      const documents::RoutingProducer& producer) override {
    return store_.with([&](core::Connection& c) -> core::Result<bool> {
      QUILLET_TRY(documents::assign_document_shared_folders(c, folder_path("f1"), {kFolderB}));
      auto routed = QUILLET_TRY(producer(c));
      if (!routed) return false;
      QUILLET_TRY(documents::import_documents_into_database(
          store_.database(), c,
          {.documents = std::move(documents),
           .expected_local = std::move(expected_local),
           .writes = std::move(routed->writes),
           .routing = std::move(routed->routing)}));
      return true;
    });
  }
  core::Result<std::map<std::string, std::string>> apply_reviewed_deletion(const documents::ReviewedDeletion&) override {
    return core::fail("not used");
  }

 private:
  documents::test_support::ImportStore& store_;
};

TEST_F(SyncedScope, ARoutingWrittenBeforeTheImportsHoldIsNotLost) {
  const Document f1_local = folder_document("f1");
  store_.place("library", f1_local);
  assign(folder_path("f1"), {kFolderA});
  InterleavingBoundary boundary(store_);
  auto done = import_synced_documents(store_.database(), kFolderC,
                                      {*documents::make_checksummed_document("folder", "f1", {{"name", "new"}}, "")},
                                      {{folder_path("f1"), f1_local.checksum}}, {folder_path("f1")}, &boundary);
  ASSERT_TRUE(done.has_value()) << done.error().full_text();
  EXPECT_EQ(folders_of(folder_path("f1")), (std::set<std::string>{kFolderB, kFolderC}))
      << "the routing is computed from what the other writer left, not from an earlier reading";
}

}  // namespace
}  // namespace quillet::sync
