#include "documents/import/reviewed_deletions.h"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "documents/codec/checksum_encoding.h"
#include "documents/import/import_fixture.h"
#include "documents/import/receipts.h"
#include "documents/codec/verified_loading.h"
#include "documents/projection/projection.h"
#include "documents/store/deletion_intents.h"
#include "documents/store/files.h"
#include "events/change_hooks.h"

namespace quillet::documents {
namespace {

using test_support::tag_label;

class ReviewedDeletions : public ::testing::Test {
 protected:
  // Labels enter the library and the database through an import, so that they have rows and portable ids.
  void import_labels(const std::vector<Document>& labels) {
    ExpectedLocal expected;
    for (const Document& d : labels) expected[document_relative_path(d.kind, d.id)] = std::nullopt;
    auto done = store_.with([&](core::Connection& c) {
      return import_documents_into_database(store_.database(), c, {.documents = labels, .expected_local = expected});
    });
    ASSERT_TRUE(done.has_value()) << done.error().full_text();
  }
  Document library_note(const std::string& id, nlohmann::json memo) {
    Document note = *make_checksummed_document("note", id, {{"memo", std::move(memo)}}, "text");
    store_.place("library", note);
    return note;
  }
  std::optional<DeletionQueue> intents() {
    const auto text = store_.get(std::string(kDeletionQueuePath));
    if (!text) return std::nullopt;
    return *parse_deletion_state(*text);
  }

  test_support::ImportStore store_;
};

TEST_F(ReviewedDeletions, DeletesWhatStillMatchesAndRefusesTheRest) {
  const Document unused = tag_label("t1", "unused");
  const Document used = tag_label("t2", "used");
  const Document changed = tag_label("t3", "changed");
  import_labels({unused, used, changed});
  store_.exec("INSERT INTO memos(id, content, created_at) VALUES('m1', 'x', '2024-01-01T00:00:00Z')");
  store_.exec(
      "INSERT INTO memo_tags(memo_id, tag_id) SELECT 'm1', local_id FROM document_label_ids WHERE portable_id='t2'");
  const Document draft = library_note("d1", {{"is_fast_record", true}});
  const Document folder = *make_checksummed_document("folder", "f1", {{"name", "F"}}, "");
  store_.place("library", folder);
  const std::string unused_bytes = *store_.get("library/labels/t1.json");

  auto refused = apply_reviewed_deletions(store_.database(),
                                          {{"labels/t1.json", unused.checksum, true},
                                           {"labels/t2.json", used.checksum, true},
                                           {"labels/t3.json", std::string(64, '0'), false},
                                           {"../labels/t1.json", unused.checksum, false},
                                           {"labels/missing.json", unused.checksum, false},
                                           {"folders/f1.json", folder.checksum, true},
                                           {"notes/d1.md", draft.checksum, false}});
  ASSERT_TRUE(refused.has_value()) << refused.error().full_text();
  ASSERT_EQ(refused->size(), 5u);
  struct Refusal {
    const char* path;
    const char* message;
  };
  for (const Refusal& r : {Refusal{"labels/t2.json", "This label is still used by a memo; it was kept"},
                           Refusal{"labels/t3.json", "Document changed; review deletion again"},
                           Refusal{"../labels/t1.json", "Invalid document path"},
                           Refusal{"folders/f1.json", "Only labels can be removed as unused dependencies"}}) {
    SCOPED_TRACE(r.path);
    EXPECT_EQ(refused->at(r.path), r.message);
  }
  EXPECT_TRUE(refused->contains("labels/missing.json")) << "the reader's error";

  EXPECT_EQ(store_.get("trash/labels/t1.json"), unused_bytes) << "the bytes as read";
  EXPECT_FALSE(store_.get("library/labels/t1.json"));
  EXPECT_EQ(store_.column("SELECT count(*) FROM tags WHERE name='unused'"), "0");
  EXPECT_EQ(store_.column("SELECT count(*) FROM document_records WHERE path='labels/t1.json'"), "0");
  EXPECT_EQ(store_.column("SELECT operation FROM document_journal WHERE document='labels/t1.json' ORDER BY rowid DESC"),
            "trash");
  EXPECT_TRUE(store_.get("library/labels/t2.json")) << "refused items stay";
  EXPECT_TRUE(store_.get("trash/notes/d1.md"));
  const auto queue = intents();
  ASSERT_TRUE(queue);
  EXPECT_TRUE(queue->intents.contains("labels/t1.json"));
  EXPECT_FALSE(queue->intents.contains("notes/d1.md")) << "a fast recording gets no deletion intent";
  EXPECT_FALSE(store_.pending);
}

TEST_F(ReviewedDeletions, FailsTheWholeRequestWithoutChangingAnything) {
  const Document unused = tag_label("t1", "unused");
  import_labels({unused});
  struct Case {
    const char* name;
    std::vector<ReviewedDeletion> items;
    ReviewedDeletionHook hook;
    const char* message;
  };
  const Case cases[] = {
      {"the same path twice, though the second would be refused",
       {{"labels/t1.json", unused.checksum, false}, {"labels/t1.json", "x", false}}, {}, "Duplicate reviewed deletion"},
      {"the review hook fails",
       {{"labels/t1.json", unused.checksum, false}},
       [](core::Connection&, const std::vector<DeletedOwner>&) -> core::Result<std::vector<DocumentFileChange>> {
         return core::fail("hook refused");
       },
       "hook refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto done = apply_reviewed_deletions(store_.database(), c.items, c.hook);
    ASSERT_FALSE(done.has_value());
    EXPECT_EQ(done.error().message(), c.message);
    EXPECT_TRUE(store_.get("library/labels/t1.json"));
    EXPECT_FALSE(store_.get("trash/labels/t1.json"));
    EXPECT_FALSE(intents());
    EXPECT_EQ(store_.column("SELECT count(*) FROM tags"), "1");
  }

  // A transaction left open on the connection: the deletion must go through the caller's repository boundary.
  store_.exec("BEGIN");
  auto nested = apply_reviewed_deletions(store_.database(), {{"labels/t1.json", unused.checksum, false}});
  store_.exec("ROLLBACK");
  ASSERT_FALSE(nested.has_value());
  EXPECT_EQ(nested.error().message(),
            "Reviewed deletion requires the repository boundary, not a nested SQL transaction");
  EXPECT_TRUE(store_.get("library/labels/t1.json"));
}

TEST_F(ReviewedDeletions, ARequestWhoseItemsAreAllRefusedWritesNothing) {
  import_labels({tag_label("t1", "x")});
  auto refused = apply_reviewed_deletions(store_.database(), {{"labels/t1.json", "stale", false}});
  ASSERT_TRUE(refused.has_value()) << refused.error().full_text();
  EXPECT_EQ(refused->size(), 1u);
  EXPECT_FALSE(intents()) << "not even the deletion queue";
  EXPECT_FALSE(store_.get("trash/labels/t1.json"));
}

TEST_F(ReviewedDeletions, TheHookSeesTheDeletedOwnersAndItsWritesJoinTheBatch) {
  const Document tag = tag_label("t1", "x");
  import_labels({tag});
  const Document folder = *make_checksummed_document("folder", "f1", {{"name", "F"}}, "");
  store_.place("library", folder);
  std::vector<DeletedOwner> seen;
  std::string rows_during_hook;
  auto refused = apply_reviewed_deletions(
      store_.database(), {{"labels/t1.json", tag.checksum, false}, {"folders/f1.json", folder.checksum, false}},
      [&](core::Connection& c, const std::vector<DeletedOwner>& owners) -> core::Result<std::vector<DocumentFileChange>> {
        seen = owners;
        auto st = QUILLET_TRY(c.prepare("SELECT count(*) FROM tags"));
        rows_during_hook = *QUILLET_TRY(st.query_one([](const core::Statement& r) { return r.column_text(0); }));
        return std::vector<DocumentFileChange>{{"operations/hook.json", "{}"}};
      });
  ASSERT_TRUE(refused.has_value()) << refused.error().full_text();
  EXPECT_EQ(seen, (std::vector<DeletedOwner>{{"tag", "t1"}, {"folder", "f1"}}));
  EXPECT_EQ(rows_during_hook, "0") << "the hook sees the rows deleted";
  EXPECT_EQ(store_.get("operations/hook.json"), "{}");
}

class ConflictReceipts : public ReviewedDeletions {
 protected:
  static constexpr const char* kReceiptId = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
  void put_receipt(nlohmann::json result, nlohmann::json extra = nlohmann::json::object()) {
    nlohmann::json receipt = {{"client_id", "client"}, {"digest", "digest"}, {"result", std::move(result)}};
    receipt.update(extra);
    store_.put(std::string("operations/") + kReceiptId + ".json", receipt.dump());
  }
  nlohmann::json receipt() {
    return nlohmann::json::parse(*store_.get(std::string("operations/") + kReceiptId + ".json"));
  }
  ReviewPreparation preparation_{kReceiptId, "digest", "client"};
};

TEST_F(ConflictReceipts, AReviewedResolutionRecordsItsDeletionsInTheSameBatch) {
  const Document tag = tag_label("t1", "x");
  import_labels({tag});
  const Document folder = *make_checksummed_document("folder", "f1", {{"name", "F"}}, "");
  store_.place("library", folder);
  put_receipt({{"affected_ids", {"m0"}},
               {"resources", {{{"kind", "folder"}, {"resource_id", "f1"}, {"revision", "r1"}}}},
               {"operation_id", "op"}});
  auto done = apply_reviewed_deletions(store_.database(),
                                       {{"labels/t1.json", tag.checksum, false}, {"folders/f1.json", folder.checksum, false}},
                                       reviewed_deletion_receipt_hook(preparation_));
  ASSERT_TRUE(done.has_value()) << done.error().full_text();
  const nlohmann::json stored = receipt();
  EXPECT_EQ(stored["result"]["resources"],
            (nlohmann::json{{{"kind", "tag"}, {"resource_id", "t1"}, {"revision", "deleted"}},
                            {{"kind", "folder"}, {"resource_id", "f1"}, {"revision", "deleted"}}}))
      << "the earlier entry of the folder is replaced, not repeated";
  EXPECT_EQ(stored["result"]["affected_ids"], (nlohmann::json{"m0"}));
  EXPECT_EQ(stored["result"]["operation_id"], "op") << "other members stay";
  EXPECT_EQ(stored["provider_write_state"],
            (nlohmann::json{{"local_committed", true}, {"provider_attempted", false}, {"provider_verified", false}}));
}

TEST_F(ConflictReceipts, AChangedOrMissingReceiptStopsTheDeletion) {
  const Document tag = tag_label("t1", "x");
  import_labels({tag});
  struct Case {
    const char* name;
    std::optional<nlohmann::json> extra;  // none: no receipt file
    const char* message;
  };
  const Case cases[] = {
      {"no receipt", std::nullopt, "Original review intent is unavailable"},
      {"another request digest", nlohmann::json{{"digest", "other"}}, "The original reviewed request changed"},
      {"another client", nlohmann::json{{"client_id", "other"}}, "The original reviewed request changed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.extra) put_receipt(nlohmann::json::object(), *c.extra);
    auto done = apply_reviewed_deletions(store_.database(), {{"labels/t1.json", tag.checksum, false}},
                                         reviewed_deletion_receipt_hook(preparation_));
    ASSERT_FALSE(done.has_value());
    EXPECT_EQ(done.error().message(), c.message);
    EXPECT_TRUE(store_.get("library/labels/t1.json")) << "every document stays";
  }
  EXPECT_EQ(load_review_intent({"abc", "digest", "client"}).error().message(), "Invalid operation ID");
}

TEST(ReceiptMerge, DeletedMemosJoinTheAffectedIdsOnceAndDropOtherBodies) {
  nlohmann::json receipt = {
      {"result",
       {{"affected_ids", {"m1"}},
        {"resources", nlohmann::json::array()},
        {"saved_memo_bodies",
         {{{"memo_id", "m1"}, {"body_commit_proof", {{"revision", "r1"}}}},
          {{"memo_id", "m2"}, {"body_commit_proof", {{"revision", "r2"}}}}}}}}};
  ASSERT_TRUE(merge_deleted_resources(receipt, {{"memo", "m1", "deleted"}, {"memo", "m1", "deleted"}, {"folder", "f", "deleted"}})
                  .has_value());
  EXPECT_EQ(receipt["result"]["affected_ids"], (nlohmann::json{"m1"}));
  EXPECT_EQ(receipt["result"]["resources"].size(), 2u);
  EXPECT_EQ(receipt["result"]["saved_memo_bodies"],
            (nlohmann::json{{{"memo_id", "m2"}, {"body_commit_proof", {{"revision", "r2"}}}}}));

  nlohmann::json broken = {{"result", {{"resources", "not a list"}}}};
  EXPECT_EQ(merge_deleted_resources(broken, {{"memo", "m", "deleted"}}).error().message(),
            "Invalid conflict resolution result");
}

}  // namespace
}  // namespace quillet::documents

namespace quillet::documents {
namespace {

// One label through deletion and back: deleted after review into the Trash with an intent, then imported again
// from a file, which takes the Trash copy as its previous version and withdraws the intent.
TEST_F(ReviewedDeletions, ADeletedDocumentImportedAgainKeepsItsTrashCopyAsPreviousVersion) {
  const Document first = tag_label("t1", "first");
  import_labels({first});
  auto deleted = apply_reviewed_deletions(store_.database(), {{"labels/t1.json", first.checksum, false}});
  ASSERT_TRUE(deleted.has_value() && deleted->empty());
  EXPECT_EQ(store_.column("SELECT count(*) FROM tags"), "0");
  ASSERT_TRUE(intents()->intents.contains("labels/t1.json"));

  const Document again = tag_label("t1", "again");
  auto imported = store_.with([&](core::Connection& c) {
    return import_documents_into_database(store_.database(), c,
                                          {.documents = {again}, .expected_local = {{"labels/t1.json", std::nullopt}}});
  });
  ASSERT_TRUE(imported.has_value()) << imported.error().full_text();
  EXPECT_FALSE(store_.get("trash/labels/t1.json"));
  EXPECT_EQ(store_.get("recovery/labels/t1.json"), *encode_document(first, false));
  EXPECT_EQ(store_.get("library/labels/t1.json"), *encode_document(again, true));
  EXPECT_FALSE(intents()->intents.contains("labels/t1.json"));
  EXPECT_EQ(store_.column("SELECT name FROM tags"), "again");
}

}  // namespace
}  // namespace quillet::documents

namespace quillet::documents {
namespace {

TEST_F(ReviewedDeletions, AnAttachmentAnotherNoteUsesPassesToItAndItsDocumentIsRewritten) {
  int saved = 0;
  events::change_hooks().set_documents_saved([&] { ++saved; });
  store_.exec(
      "INSERT INTO memos(id, content, source_text, created_at) VALUES('m1', '![x](a.png)', '![x](a.png)', "
      "'2024-01-01T00:00:00Z'), ('m2', 'see ![y](a.png)', 'see ![y](a.png)', '2024-01-02T00:00:00Z')");
  store_.exec(
      "INSERT INTO memo_files(id, memo_id, filename, original_name, mime_type, created_at) VALUES('f1', 'm1', "
      "'a.png', 'a.png', 'image/png', '2024-01-01T00:00:00Z')");
  std::ofstream(memo_files_root() / "a.png", std::ios::binary) << "png bytes";
  const auto projected = [&](const char* id) {
    return *store_.with([&](core::Connection& c) -> core::Result<Document> {
      return *QUILLET_TRY(project_memo_document(c, id, true));
    });
  };
  const Document m1 = projected("m1");
  store_.place("library", m1);
  store_.exec("UPDATE memo_files SET memo_id='m2'");
  const Document m2_with_file = projected("m2");
  store_.exec("UPDATE memo_files SET memo_id='m1'");
  const Document m2 = projected("m2");
  store_.place("library", m2);

  auto refused = apply_reviewed_deletions(store_.database(), {{"notes/m1.md", m1.checksum, false}});
  events::change_hooks().set_documents_saved({});
  ASSERT_TRUE(refused.has_value()) << refused.error().full_text();
  EXPECT_TRUE(refused->empty());
  EXPECT_EQ(store_.column("SELECT memo_id FROM memo_files WHERE id='f1'"), "m2");
  EXPECT_EQ(store_.column("SELECT count(*) FROM memos WHERE id='m1'"), "0");
  const Document rewritten = *decode_verified_document(*store_.get("library/notes/m2.md"));
  EXPECT_EQ(rewritten.metadata["files"], m2_with_file.metadata["files"]) << "the note now lists the attachment";
  EXPECT_TRUE(store_.get("recovery/notes/m2.md")) << "its previous version is kept";
  EXPECT_EQ(store_.column("SELECT checksum FROM document_records WHERE path='notes/m2.md'"), rewritten.checksum);
  EXPECT_EQ(saved, 1) << "documents-saved";
}

}  // namespace
}  // namespace quillet::documents
