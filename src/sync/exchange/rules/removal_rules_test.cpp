#include "sync/exchange/rules/removal_rules.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "documents/codec/checksum_encoding.h"
#include "documents/import/import_fixture.h"
#include "documents/shared_folders/assignments.h"
#include "documents/shared_folders/registry.h"
#include "documents/store/deletion_intents.h"
#include "sync/exchange/rules/shared_folder_fixture.h"

namespace quillet::sync {
namespace {

using documents::Document;
using test_support::kFolderA;
using test_support::kFolderB;
using test_support::kFolderC;

constexpr const char* kNote = "notes/n1.md";
constexpr const char* kTag = "labels/t1.json";

class SharedMemoRemoval : public test_support::SharedFolderStore {
 protected:
  void SetUp() override {
    // A and B are linked; C stands apart. The note n1 carries the tag t1.
    save_registry({.a_local = false, .link_a_b = true});
    note_ = put_note("n1", {{"tags", {"t1"}}});
    store_.place("library", documents::test_support::tag_label("t1", "tag"));
  }
  core::Result<ReplicaRemoval> check(std::string_view folder, std::string_view path, RemovalDisregard disregard = {}) {
    return store_.with([&](core::Connection& c) { return check_shared_memo_removal(c, folder, path, disregard); });
  }
  Document note_;
};

TEST_F(SharedMemoRemoval, DecidesWhetherOnlyOneFoldersCopyMayGo) {
  struct Case {
    const char* name;
    std::vector<std::string> note_folders;  // stored assignment of the note
    std::string folder;                     // source folder
    std::string path;
    RemovalDisregard disregard;
    ReplicaRemoval expected;
    const char* message;  // the failure, when not empty
  };
  const Case cases[] = {
      {"no source folder", {kFolderA}, "", kNote, {}, std::nullopt, ""},
      {"a memo inside the source component only", {kFolderA, kFolderB}, kFolderB, kNote, {}, std::nullopt, ""},
      {"a memo also held outside", {kFolderA, kFolderC}, kFolderA, kNote, {}, std::set<std::string>{kFolderC}, ""},
      {"a membership being removed is disregarded", {kFolderA, kFolderC}, kFolderA, kNote,
       {.memberships = {{kNote, {kFolderC}}}, .documents = {}}, std::nullopt, ""},
      {"a label that a note of the folder carries", {kFolderA}, kFolderA, kTag, {}, std::nullopt,
       "This document is required by a shared memo; restore its cloud copy or remove its owners first"},
      {"the label goes once its note is gone", {kFolderA}, kFolderA, kTag,
       {.memberships = {}, .documents = {kNote}}, std::nullopt, ""},
      {"a label another library note still needs", {kFolderC}, kFolderA, kTag, {}, std::set<std::string>{}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    assign(kNote, c.note_folders);
    auto answer = check(c.folder, c.path, c.disregard);
    if (*c.message != '\0') {
      ASSERT_FALSE(answer.has_value());
      EXPECT_EQ(answer.error().message(), c.message);
    } else {
      ASSERT_TRUE(answer.has_value()) << answer.error().full_text();
      EXPECT_EQ(*answer, c.expected);
    }
  }
}

TEST_F(SharedMemoRemoval, ADisconnectedSourceFolderFails) {
  save_registry({.a_local = false, .link_a_b = true, .b_connected = false});
  assign(kNote, {});
  EXPECT_EQ(check(kFolderB, kNote).error().message(), "Shared folder is no longer connected; refresh review");
}

TEST_F(SharedMemoRemoval, LocalSyncRefusesUntilEveryComponentFolderExcludesTheMemo) {
  save_registry({.a_local = true, .link_a_b = true});
  assign(kNote, {kFolderC});
  store_.with([](core::Connection& c) { return documents::record_document_origin(c, kNote, "local"); }).value();
  EXPECT_EQ(check(kFolderA, kNote).error().message(),
            "Local sync still includes this memo in the source folder. Restore its cloud copy, or turn off Local in "
            "the source component before removing only that copy");

  save_registry({.a_local = true, .link_a_b = true, .excluded = {{kNote, {kFolderA, kFolderB}}}});
  auto answer = check(kFolderA, kNote);
  ASSERT_TRUE(answer.has_value()) << answer.error().full_text();
  EXPECT_EQ(*answer, std::set<std::string>{kFolderC});
}

TEST_F(SharedMemoRemoval, AReplicaRemovalIsImportedWithItsIntent) {
  assign(kNote, {kFolderA, kFolderC});
  for (const char* operation : {"op-1", "op-2"}) {
    SCOPED_TRACE(operation);
    auto imported = documents::import_documents(store_.database(), {}, {{kNote, note_.checksum}},
                                                prepare_replica_removal(kFolderA, kNote, operation));
    ASSERT_TRUE(imported.has_value()) << imported.error().full_text();
    EXPECT_TRUE(*imported);
    EXPECT_EQ(folders_of(kNote), std::set<std::string>{kFolderC});
    const auto queue = *documents::parse_deletion_state(*store_.get(std::string(documents::kDeletionQueuePath)));
    const documents::Intent& intent = queue.intents.at(kNote);
    EXPECT_EQ(intent.generation, operation) << "a second removal replaces the first intent";
    EXPECT_EQ(intent.targets, (std::vector<std::string>{documents::location_digest("/a"),
                                                        documents::location_digest("/b")}));
    EXPECT_EQ(intent.replica, documents::ReplicaRemoval{});
    EXPECT_TRUE(intent.completed_in.empty());
    assign(kNote, {kFolderA, kFolderC});
  }

  assign(kNote, {kFolderA});
  auto nothing = documents::import_documents(store_.database(), {}, {{kNote, note_.checksum}},
                                             prepare_replica_removal(kFolderA, kNote, "op-3"));
  ASSERT_TRUE(nothing.has_value()) << nothing.error().full_text();
  EXPECT_FALSE(*nothing) << "no replica removal needed: nothing imported";
}

TEST(ReviewedRoutingHandOver, YieldsItsWritesOnce) {
  documents::RoutingDelta routing;
  routing.origins["notes/a.md"] = "local";
  auto slot = std::make_shared<std::optional<std::vector<documents::DocumentFileChange>>>(
      std::vector<documents::DocumentFileChange>{{"operations/x.json", "{}"}});
  const documents::RoutingProducer producer = hand_over_reviewed_routing(routing, slot);
  core::Connection unused = *core::Connection::open(":memory:");
  auto first = producer(unused);
  ASSERT_TRUE(first.has_value() && first->has_value());
  EXPECT_EQ((*first)->routing, routing);
  ASSERT_EQ((*first)->writes.size(), 1u);
  EXPECT_FALSE(slot->has_value());
  EXPECT_EQ(producer(unused).error().message(), "Reviewed routing already prepared");
}

}  // namespace
}  // namespace quillet::sync
