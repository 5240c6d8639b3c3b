#include "documents/import/import.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/crypto.h"
#include "documents/assets/assets.h"
#include "documents/import/import_fixture.h"
#include "documents/store/deletion_intents.h"
#include "documents/store/paths.h"

namespace quillet::documents {
namespace {

using test_support::ImportStore;
using test_support::tag_label;

constexpr const char* kTagPath = "labels/t1.json";

class DocumentImport : public ::testing::Test {
 protected:
  core::Result<std::vector<std::string>> import(ImportRequest request,
                                                const DocumentAppliers& appliers = default_document_appliers()) {
    return store_.with([&](core::Connection& c) {
      return import_documents_into_database(store_.database(), c, std::move(request), appliers);
    });
  }
  // Every file under the store's areas that an import writes, for "nothing changed" checks.
  std::string snapshot() {
    std::string all;
    for (const char* area : {"library", "trash", "recovery", "exchange", "device-commits"}) {
      const auto dir = store_.store() / area;
      if (!std::filesystem::exists(dir)) continue;
      for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        all += entry.path().string() + "=" + store_.get(std::filesystem::relative(entry.path(), store_.store()))
                                                 .value_or("") + "\n";
      }
    }
    return all;
  }

  ImportStore store_;
};

TEST_F(DocumentImport, WritesTheFileThenTheRowsRecordsAndJournal) {
  const Document tag = tag_label("t1", "urgent");
  auto ids = import({.documents = {tag}, .expected_local = {{kTagPath, std::nullopt}}});
  ASSERT_TRUE(ids.has_value()) << ids.error().full_text();
  EXPECT_EQ(*ids, std::vector<std::string>{"t1"});

  EXPECT_EQ(store_.get(std::string("library/") + kTagPath), *encode_document(tag, true)) << "kept with its checksum";
  EXPECT_EQ(store_.column("SELECT name FROM tags"), "urgent");
  EXPECT_EQ(store_.column("SELECT checksum FROM document_records WHERE path='labels/t1.json'"), tag.checksum);
  EXPECT_EQ(store_.column("SELECT operation || ' ' || document || ' ' || outcome FROM document_journal"),
            "import labels/t1.json saved");
  EXPECT_EQ(store_.column("SELECT count(*) FROM document_dirty"), "0");
  EXPECT_FALSE(store_.pending) << "the mark is cleared once the rows are committed";
  EXPECT_FALSE(store_.get("recovery/labels/t1.json")) << "nothing was replaced";
}

TEST_F(DocumentImport, AnEmptyImportStillChecksTheLibrary) {
  auto ids = import({});
  ASSERT_TRUE(ids.has_value()) << ids.error().full_text();
  EXPECT_TRUE(ids->empty());

  // Two library documents that give one attachment name two assets: even an empty import refuses.
  store_.place("library", tag_label("t1", "a", {{"files", {{{"filename", "a.png"}, {"asset", "x"}}}}}));
  store_.place("library", tag_label("t2", "b", {{"files", {{{"filename", "a.png"}, {"asset", "y"}}}}}));
  auto refused = import({});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "Shared attachment changed; restore its other version separately");
}

TEST_F(DocumentImport, RefusesBeforeWritingAnything) {
  const Document live = tag_label("t1", "live");
  const Document incoming = tag_label("t1", "incoming");
  const std::string asset = "assets/" + std::string(64, 'a') + ".png";
  const std::string first = *store_asset_bytes("first", "png");
  const std::string second = *store_asset_bytes("second", "png");
  struct Case {
    const char* name;
    std::vector<Document> documents;
    ExpectedLocal expected;
    const char* message;
  };
  Document modified = incoming;
  modified.metadata["name"] = "changed after its checksum";
  const Case cases[] = {
      {"the reviewed local version changed", {incoming}, {{kTagPath, std::string(64, '0')}},
       "Local document changed during sync; review it again"},
      {"the reviewer saw no local file, but there is one", {incoming}, {{kTagPath, std::nullopt}},
       "Local document changed during sync; review it again"},
      {"an expectation of absence fails even without an incoming document", {}, {{kTagPath, std::nullopt}},
       "Local document changed during sync; review it again"},
      {"an incoming path that was not announced", {tag_label("t2", "new")}, {},
       "Local document changed during sync; review it again"},
      {"a checksum that does not match", {modified}, {{kTagPath, live.checksum}},
       "Document is incomplete or modified outside the app; import it explicitly"},
      {"paths that differ only in letter case", {tag_label("T1", "other")},
       {{kTagPath, live.checksum}, {"labels/T1.json", std::nullopt}},
       "Document identities differ only by letter case; cannot safely store them on every platform"},
      {"an attachment that has not arrived", {tag_label("t2", "x", {{"files", {{{"filename", "a.png"}, {"asset", asset}}}}})},
       {{"labels/t2.json", std::nullopt}}, "Referenced attachment has not arrived"},
      {"one attachment name with two assets",
       {tag_label("t2", "x", {{"files", {{{"filename", "a.png"}, {"asset", 1}}, {{"filename", "b"}, {"asset", first}}}}}),
        tag_label("t3", "y", {{"files", {{{"filename", "b"}, {"asset", second}}}}})},
       {{"labels/t2.json", std::nullopt}, {"labels/t3.json", std::nullopt}},
       "Shared attachment changed; restore its other version separately"},
  };
  store_.place("library", live);
  const std::string before = snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto done = import({.documents = c.documents, .expected_local = c.expected});
    ASSERT_FALSE(done.has_value());
    EXPECT_EQ(done.error().message(), c.message);
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(store_.pending);
  }
}

// A Trash copy at the incoming path becomes the previous version and leaves the Trash, and is never lost: not to
// the removal of the previous version that an import without archiving asks for, and not to the replaced live
// version, which takes the previous-version place first (the Trash copy then stays in the Trash).
TEST_F(DocumentImport, RetiresATrashCopyWithoutLosingIt) {
  const Document trashed = tag_label("t1", "trashed");
  const Document live = tag_label("t1", "live");
  const Document incoming = tag_label("t1", "incoming");
  struct Case {
    const char* name;
    bool archive_previous;
    std::optional<Document> live;
    Document incoming;
    std::optional<Document> recovery;  // expected previous version
    bool trash_stays;
  };
  const Case cases[] = {
      {"archiving", true, std::nullopt, incoming, trashed, false},
      {"without archiving", false, std::nullopt, incoming, trashed, false},
      {"equal to the incoming document", true, std::nullopt, tag_label("t1", "trashed"), std::nullopt, false},
      {"a replaced live version is kept first", true, live, incoming, live, true},
      {"without archiving, beside a live version", false, live, incoming, trashed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportStore store;
    store.place("trash", trashed);
    store.put("recovery/labels/t1.json", "an older previous version");
    if (c.live) store.place("library", *c.live);
    auto done = store.with([&](core::Connection& conn) {
      return import_documents_into_database(
          store.database(), conn,
          {.documents = {c.incoming},
           .expected_local = {{kTagPath, c.live ? std::optional(c.live->checksum) : std::nullopt}},
           .archive_previous = c.archive_previous});
    });
    ASSERT_TRUE(done.has_value()) << done.error().full_text();
    if (c.recovery) {
      EXPECT_EQ(store.get("recovery/labels/t1.json"), *encode_document(*c.recovery, false));
    } else {
      EXPECT_EQ(store.get("recovery/labels/t1.json"), "an older previous version");
    }
    EXPECT_EQ(store.get("trash/labels/t1.json").has_value(), c.trash_stays);
    EXPECT_EQ(store.get("library/labels/t1.json"), *encode_document(c.incoming, true));
  }
}

TEST_F(DocumentImport, TrashCopyRetirementAddsOnlyWhatIsWorthKeeping) {
  const auto note = [](const std::string& body) {
    return *make_checksummed_document("note", "n1", {{"memo", nlohmann::json::object()}}, body);
  };
  struct Case {
    const char* name;
    std::optional<std::string> trashed_body;  // none: no Trash copy
    std::vector<std::string> paths;           // the writes added, in order
  };
  const Case cases[] = {
      {"no Trash copy", std::nullopt, {}},
      {"a blank note: only the removal", std::string(" \n\t"), {"trash/notes/n1.md"}},
      {"equal to the incoming note: only the removal", std::string("incoming"), {"trash/notes/n1.md"}},
      {"another version: kept, then removed", std::string("older"), {"recovery/notes/n1.md", "trash/notes/n1.md"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(store_.store() / "trash");
    if (c.trashed_body) store_.place("trash", note(*c.trashed_body));
    std::vector<DocumentFileChange> writes{{"x", "y"}};
    ASSERT_TRUE(retire_trash_copy(note("incoming"), writes).has_value());
    std::vector<std::string> added;
    for (std::size_t i = 1; i < writes.size(); ++i) added.push_back(writes[i].path);
    EXPECT_EQ(added, c.paths);
    if (!added.empty()) {
      EXPECT_FALSE(writes.back().content) << "the Trash file is removed";
    }
  }
}

TEST_F(DocumentImport, PreviousVersionRules) {
  const Document live = tag_label("t1", "live");
  store_.place("library", live);
  store_.put("recovery/labels/t1.json", "older");
  auto kept = import({.documents = {tag_label("t1", "new")}, .expected_local = {{kTagPath, live.checksum}}});
  ASSERT_TRUE(kept.has_value()) << kept.error().full_text();
  EXPECT_EQ(store_.get("recovery/labels/t1.json"), *encode_document(live, false)) << "without its checksum";

  const Document current = tag_label("t1", "new");
  auto removed = import({.documents = {tag_label("t1", "newer")},
                         .expected_local = {{kTagPath, current.checksum}},
                         .archive_previous = false});
  ASSERT_TRUE(removed.has_value()) << removed.error().full_text();
  EXPECT_FALSE(store_.get("recovery/labels/t1.json")) << "without archiving a stored previous version is removed";
}

TEST_F(DocumentImport, ADamagedTrashCopyFailsTheImport) {
  store_.put("trash/labels/t1.json", "not a document");
  const std::string before = snapshot();
  auto done = import({.documents = {tag_label("t1", "x")}, .expected_local = {{kTagPath, std::nullopt}}});
  ASSERT_FALSE(done.has_value());
  EXPECT_EQ(done.error().message(), "Not an application document");
  EXPECT_EQ(snapshot(), before);
}

TEST_F(DocumentImport, WithdrawsPlainDeletionIntentsOnly) {
  DeletionQueue queue;
  ASSERT_TRUE(put_plain_deletion_intent(queue, kTagPath).has_value());
  ASSERT_TRUE(put_plain_deletion_intent(queue, "labels/t2.json").has_value());
  Intent replica;
  replica.generation = "g";
  replica.replica = ReplicaRemoval{};
  queue.intents["labels/t3.json"] = replica;
  store_.put(std::string(kDeletionQueuePath), serialize_deletion_state(queue));

  auto done = import({.documents = {tag_label("t1", "a"), tag_label("t3", "c")},
                      .expected_local = {{kTagPath, std::nullopt}, {"labels/t3.json", std::nullopt}}});
  ASSERT_TRUE(done.has_value()) << done.error().full_text();
  const DeletionQueue after = *parse_deletion_state(*store_.get(std::string(kDeletionQueuePath)));
  EXPECT_FALSE(after.intents.contains(kTagPath));
  EXPECT_TRUE(after.intents.contains("labels/t2.json")) << "no incoming document";
  EXPECT_TRUE(after.intents.contains("labels/t3.json")) << "a replica removal stays";
}

TEST_F(DocumentImport, TheReviewHookSeesTheRehearsalAndAddsWrites) {
  std::string seen;
  auto done = import({.documents = {tag_label("t1", "urgent")},
                      .expected_local = {{kTagPath, std::nullopt}},
                      .review_hook = [&](core::Connection& c, const std::vector<Document>& documents)
                          -> core::Result<std::vector<DocumentFileChange>> {
                        auto st = QUILLET_TRY(c.prepare("SELECT name FROM tags"));
                        seen = QUILLET_TRY(st.query_one([](const core::Statement& r) { return r.column_text(0); }))
                                   .value_or("");
                        QUILLET_TRY(c.execute("INSERT INTO tags(name) VALUES('from the hook')"));
                        return std::vector<DocumentFileChange>{{"operations/x.json", documents.front().id}};
                      }});
  ASSERT_TRUE(done.has_value()) << done.error().full_text();
  EXPECT_EQ(seen, "urgent");
  EXPECT_EQ(store_.get("operations/x.json"), "t1");
  EXPECT_EQ(store_.column("SELECT count(*) FROM tags WHERE name='from the hook'"), "0") << "rolled back";
}

TEST_F(DocumentImport, AFailedRehearsalLeavesNoTransactionOpen) {
  struct Case {
    const char* name;
    std::string hook_sql;  // the hook breaks the savepoint this way, then fails or not
    bool hook_fails;
  };
  const Case cases[] = {
      {"the hook fails", "", true},
      // The savepoint is gone and another transaction was opened: ROLLBACK TO fails, and the transaction must
      // not stay open for every later statement.
      {"the rollback to the savepoint fails", "ROLLBACK; BEGIN; INSERT INTO tags(name) VALUES('stray')", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = snapshot();
    auto done = import({.documents = {tag_label("t1", "x")},
                        .expected_local = {{kTagPath, std::nullopt}},
                        .review_hook = [&](core::Connection& conn, const std::vector<Document>&)
                            -> core::Result<std::vector<DocumentFileChange>> {
                          if (!c.hook_sql.empty()) QUILLET_TRY(conn.execute(c.hook_sql));
                          if (c.hook_fails) return core::fail("hook refused");
                          return std::vector<DocumentFileChange>{};
                        }});
    ASSERT_FALSE(done.has_value());
    if (c.hook_fails) {
      EXPECT_EQ(done.error().message(), "hook refused");
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(*store_.with([](core::Connection& conn) -> core::Result<bool> { return conn.is_autocommit(); }));
    EXPECT_EQ(store_.column("SELECT count(*) FROM tags"), "0");
  }
}

TEST_F(DocumentImport, ADatabaseFailureAfterTheFilesIsRepairedFromThem) {
  int label_calls = 0;
  DocumentAppliers appliers = default_document_appliers();
  const auto label = appliers.label;
  appliers.label = [&](core::Connection& c, const Document& d) -> core::Result<void> {
    if (++label_calls == 2) return core::fail("disk full");  // the rehearsal passes, the transaction fails
    return label(c, d);
  };
  auto done = import({.documents = {tag_label("t1", "urgent")}, .expected_local = {{kTagPath, std::nullopt}}},
                     appliers);
  ASSERT_FALSE(done.has_value());
  EXPECT_EQ(done.error().message(), "disk full");
  EXPECT_TRUE(store_.get("library/labels/t1.json")) << "the files were committed";
  EXPECT_TRUE(store_.pending) << "the mark stays for the replay";
  EXPECT_EQ(store_.column("SELECT count(*) FROM tags"), "0");

  auto replayed = store_.database().with_storage([](core::Connection&) -> core::Result<void> { return {}; });
  ASSERT_TRUE(replayed.has_value()) << replayed.error().full_text();
  EXPECT_FALSE(store_.pending);
  EXPECT_EQ(store_.column("SELECT name FROM tags"), "urgent") << "the rows were rebuilt from the files";
}

TEST_F(DocumentImport, FoldersAndLinksAreRebuiltInTheFinalStepOnlyForFoldersLabelsAndNotes) {
  int rebuilds = 0;
  DocumentAppliers appliers = default_document_appliers();
  appliers.folders_and_links = [&](core::Connection&, const DocumentMap&) -> core::Result<void> {
    ++rebuilds;
    return {};
  };
  appliers.run = [](core::Connection&, const Document&) -> core::Result<void> { return {}; };
  const Document run = *make_checksummed_document("run", "r1", {{"id", "r1"}}, "answer");
  ASSERT_TRUE(import({.documents = {run}, .expected_local = {{"runs/r1.md", std::nullopt}}}, appliers).has_value());
  EXPECT_EQ(rebuilds, 1) << "the rehearsal only";
  ASSERT_TRUE(import({.documents = {tag_label("t1", "x")}, .expected_local = {{kTagPath, std::nullopt}}}, appliers)
                  .has_value());
  EXPECT_EQ(rebuilds, 3) << "the rehearsal and the final step";

  appliers.folders_and_links = [](core::Connection&, const DocumentMap&) -> core::Result<void> {
    return core::fail("Invalid folder");
  };
  auto refused = import({.documents = {*make_checksummed_document("run", "r2", {{"id", "r2"}}, "")},
                         .expected_local = {{"runs/r2.md", std::nullopt}}},
                        appliers);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "Invalid folder") << "a runs-only import still rehearses the rebuild";
}

TEST(RoutingDeviceCommit, IsWrittenOnlyForARouting) {
  std::vector<DocumentFileChange> writes;
  EXPECT_FALSE(*write_routing_device_commit({}, writes));
  EXPECT_TRUE(writes.empty());

  RoutingDelta routing;
  routing.origins["notes/a.md"] = "local";
  const auto id = write_routing_device_commit(routing, writes);
  ASSERT_TRUE(id.has_value() && id->has_value());
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].path, "device-commits/" + **id + ".json");
  const auto json = nlohmann::json::parse(*writes[0].content);
  EXPECT_EQ(json["id"], **id);
  EXPECT_EQ(json["choices"], nlohmann::json::array());
  EXPECT_EQ(json["routing"]["origins"]["notes/a.md"], "local");
}

TEST(DocumentIndex, TheLaterDocumentOfAPathStays) {
  const auto map = index_documents_by_path({tag_label("b", "1"), tag_label("a", "2"), tag_label("b", "3")});
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map.begin()->first, "labels/a.json");
  EXPECT_EQ(map.at("labels/b.json").metadata["name"], "3");
}

class RecordingBoundary : public RepositoryBoundary {
 public:
  explicit RecordingBoundary(ImportStore& store) : store_(store) {}
  core::Result<bool> import_documents(std::vector<Document> documents, ExpectedLocal,
                                      const RoutingProducer& producer) override {
    imported = documents.size();
    return store_.with([&](core::Connection& c) -> core::Result<bool> {
      return QUILLET_TRY(producer(c)).has_value();
    });
  }
  core::Result<std::map<std::string, std::string>> apply_reviewed_deletion(const ReviewedDeletion&) override {
    return std::map<std::string, std::string>{};
  }
  std::size_t imported = 0;

 private:
  ImportStore& store_;
};

TEST_F(DocumentImport, TheOrdinaryEntryRunsTheProducerUnderTheLockOrThroughTheBoundary) {
  int produced = 0;
  const RoutingProducer nothing = [&](core::Connection&) -> core::Result<std::optional<RoutedWrites>> {
    ++produced;
    return std::nullopt;
  };
  auto skipped = import_documents(store_.database(), {tag_label("t1", "x")}, {{kTagPath, std::nullopt}}, nothing);
  ASSERT_TRUE(skipped.has_value()) << skipped.error().full_text();
  EXPECT_FALSE(*skipped);
  EXPECT_FALSE(store_.get("library/labels/t1.json"));

  const RoutingProducer failing = [](core::Connection&) -> core::Result<std::optional<RoutedWrites>> {
    return core::fail("refused");
  };
  EXPECT_EQ(import_documents(store_.database(), {}, {}, failing).error().message(), "refused");

  const RoutingProducer routed = [](core::Connection&) -> core::Result<std::optional<RoutedWrites>> {
    return RoutedWrites{.writes = {{"operations/r.json", "{}"}}};
  };
  auto imported = import_documents(store_.database(), {tag_label("t1", "x")}, {{kTagPath, std::nullopt}}, routed);
  ASSERT_TRUE(imported.has_value()) << imported.error().full_text();
  EXPECT_TRUE(*imported);
  EXPECT_TRUE(store_.get("library/labels/t1.json"));
  EXPECT_EQ(store_.get("operations/r.json"), "{}");

  RecordingBoundary boundary(store_);
  const int replays = store_.replays;
  auto through = import_documents(store_.database(), {tag_label("t2", "y")}, {}, nothing, &boundary);
  ASSERT_TRUE(through.has_value()) << through.error().full_text();
  EXPECT_EQ(boundary.imported, 1u);
  EXPECT_EQ(produced, 2);
  EXPECT_EQ(store_.replays, replays + 1) << "the wrapped producer replays on the boundary's connection first";
}

TEST(DocumentImportEntry, RefusesAnUnopenedDatabase) {
  db::AppDatabase closed;
  const RoutingProducer never = [](core::Connection&) -> core::Result<std::optional<RoutedWrites>> {
    ADD_FAILURE();
    return std::nullopt;
  };
  EXPECT_EQ(import_documents(closed, {}, {}, never).error().message(),
            "App database not initialized. Call db::init() first.");
}

}  // namespace
}  // namespace quillet::documents
