#include "documents/startup/reconciliation.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "documents/assets/assets.h"
#include "documents/codec/checksum_encoding.h"
#include "documents/codec/verified_loading.h"
#include "documents/projection/projection.h"
#include "documents/startup/test_startup.h"
#include "documents/store/deletion_intents.h"
#include "documents/store/file_io.h"
#include "documents/store/paths.h"
#include "documents/test_store.h"

namespace quillet::documents {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

Document checked_note(const std::string& id, const std::string& body, json metadata = json::object()) {
  auto made = make_document("note", id, std::move(metadata), body);
  EXPECT_TRUE(made.has_value()) << made.error().full_text();
  Document note = *made;
  note.checksum = *compute_document_checksum(note);
  return note;
}

void put_file(const fs::path& path, const Document& document) {
  ASSERT_TRUE(write_store_file(path, *encode_document(document, true)).has_value());
}

class TrashReconciliation : public ::testing::Test {
 protected:
  fs::path store() const { return document_store_dir(); }
  test_support::TestStore test_store_;
};

TEST_F(TrashReconciliation, TrashCopiesOfLibraryDocumentsAreRetired) {
  struct Case {
    const char* name;
    std::string trash_body;
    bool kept;
  };
  for (const Case& test : {Case{"same", "text", false}, Case{"different", "older text", true},
                           Case{"blank", " \n\t", false}}) {
    SCOPED_TRACE(test.name);
    fs::remove_all(store());
    const Document library = checked_note("n1", "text");
    const Document trashed = checked_note("n1", test.trash_body);
    put_file(store() / "trash" / "notes" / "n1.md", trashed);
    ASSERT_TRUE(reconcile_trash_and_deletion_intents({{"notes/n1.md", library}}).has_value());
    EXPECT_FALSE(fs::exists(store() / "trash" / "notes" / "n1.md"));
    EXPECT_EQ(fs::exists(store() / "recovery" / "notes" / "n1.md"), test.kept);
    if (test.kept) {
      auto kept = load_document_file(store() / "recovery" / "notes" / "n1.md");
      ASSERT_TRUE(kept.has_value()) << kept.error().full_text();
      EXPECT_EQ(kept->body, "older text");
    }
    EXPECT_FALSE(fs::exists(store() / kDeletionQueuePath));
  }
}

TEST_F(TrashReconciliation, PlainIntentsOfLibraryDocumentsAreDropped) {
  const Document library = checked_note("n1", "text");
  const auto write_queue = [&](bool plain) {
    DeletionQueue queue;
    queue.intents["notes/other.md"].generation = "g0";
    queue.intents["notes/n1.md"].generation = "g1";
    if (!plain) queue.intents["notes/n1.md"].replica = ReplicaRemoval{};
    ASSERT_TRUE(write_store_file(store() / kDeletionQueuePath, serialize_deletion_state(queue)).has_value());
  };
  write_queue(true);
  ASSERT_TRUE(reconcile_trash_and_deletion_intents({{"notes/n1.md", library}}).has_value());
  auto queue = load_deletion_intents(store());
  ASSERT_TRUE(queue.has_value());
  EXPECT_FALSE(queue->intents.contains("notes/n1.md"));
  EXPECT_TRUE(queue->intents.contains("notes/other.md"));

  // An intent that carries a replica removal stays, and the file is not rewritten for it.
  write_queue(false);
  struct stat before {};
  ASSERT_EQ(::stat((store() / kDeletionQueuePath).c_str(), &before), 0);
  ASSERT_TRUE(reconcile_trash_and_deletion_intents({{"notes/n1.md", library}}).has_value());
  struct stat after {};
  ASSERT_EQ(::stat((store() / kDeletionQueuePath).c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);
}

class AttachmentReconciliation : public ::testing::Test {
 protected:
  std::string capture(const std::string& filename, const std::string& bytes) {
    const fs::path path = store_.attachment(filename, bytes);
    auto asset = capture_attachment(store_.db(), path, false);
    EXPECT_TRUE(asset.has_value()) << asset.error().full_text();
    return asset ? *asset : std::string();
  }
  static json files(std::initializer_list<json> entries) {
    json list = json::array();
    for (const json& entry : entries) list.push_back(entry);
    return json{{"files", list}};
  }

  test_support::TestStore store_;
};

TEST_F(AttachmentReconciliation, EditedFilesGetNewAssetsAndTheirNotesAreRewritten) {
  const std::string old_asset = capture("a.png", "old bytes");
  const std::string same_asset = capture("same.png", "steady");
  DocumentMap library{
      {"notes/n1.md", checked_note("n1", "one", files({{{"filename", "a.png"}, {"asset", old_asset}},
                                                       {{"filename", "same.png"}, {"asset", same_asset}}}))},
      {"notes/n2.md", checked_note("n2", "two", files({{{"filename", "a.png"}, {"asset", old_asset}}}))},
      {"notes/n3.md", checked_note("n3", "three", files({{{"filename", "same.png"}, {"asset", same_asset}},
                                                         {{"filename", "pending.png"}}}))},
  };
  store_.attachment("a.png", "new bytes, longer");
  const Document before = library.at("notes/n1.md");

  auto reconciled = reconcile_note_attachments(store_.db(), library);
  ASSERT_TRUE(reconciled.has_value()) << reconciled.error().full_text();
  const std::string new_asset = library.at("notes/n1.md").metadata["files"][0]["asset"];
  EXPECT_NE(new_asset, old_asset);
  EXPECT_EQ(library.at("notes/n2.md").metadata["files"][0]["asset"], new_asset);  // stored once, used twice
  EXPECT_EQ(library.at("notes/n1.md").metadata["files"][1]["asset"], same_asset);
  EXPECT_FALSE(library.at("notes/n1.md").metadata["files"][0].contains("dependencies"));
  EXPECT_NE(library.at("notes/n1.md").checksum, before.checksum);

  const fs::path store = document_store_dir();
  auto written = load_document_file(store / "library" / "notes" / "n1.md");
  ASSERT_TRUE(written.has_value()) << written.error().full_text();
  EXPECT_EQ(written->metadata["files"][0]["asset"], new_asset);
  auto previous = load_document_file(store / "recovery" / "notes" / "n1.md");
  ASSERT_TRUE(previous.has_value());
  EXPECT_EQ(previous->metadata["files"][0]["asset"], old_asset);
  EXPECT_FALSE(fs::exists(store / "library" / "notes" / "n3.md"));  // unchanged notes are not written
  EXPECT_EQ(library.at("notes/n3.md").checksum, checked_note("n3", "three", library.at("notes/n3.md").metadata).checksum);
}

TEST_F(AttachmentReconciliation, RefusesMalformedAttachmentLists) {
  struct Case {
    const char* name;
    json metadata;
    const char* error;  // empty: accepted
  };
  for (const Case& test : {Case{"no files", json::object(), "Invalid attachments"},
                           Case{"files not a list", json{{"files", "x"}}, "Invalid attachments"},
                           Case{"empty list", json{{"files", json::array()}}, ""},
                           Case{"entry not an object", json{{"files", json::array({1})}}, "Invalid attachment"},
                           Case{"filename not text", json{{"files", json::array({json{{"filename", 3}}})}},
                                "Invalid attachment"},
                           Case{"name not in stored form", json{{"files", json::array({json{{"filename", "a:b.png"}}})}},
                                "Invalid attachment name"}}) {
    SCOPED_TRACE(test.name);
    DocumentMap library{{"notes/n.md", checked_note("n", "text", test.metadata)},
                        {"labels/l.json", *make_document("label", "l", json::object(), "")}};
    auto reconciled = reconcile_note_attachments(store_.db(), library);
    if (*test.error == '\0') {
      EXPECT_TRUE(reconciled.has_value());
    } else {
      ASSERT_FALSE(reconciled.has_value());
      EXPECT_EQ(reconciled.error().message(), test.error);
    }
  }
}

TEST_F(AttachmentReconciliation, ACacheRecordOfAnotherAssetCountsAsUnchanged) {
  const std::string recorded = capture("b.png", "cached bytes");
  const fs::path path = memo_files_root() / "b.png";
  auto changed = attachment_file_changed(store_.db(), path, "assets/" + std::string(64, 'a') + ".png");
  ASSERT_TRUE(changed.has_value());
  EXPECT_FALSE(*changed);
  changed = attachment_file_changed(store_.db(), path, recorded);
  ASSERT_TRUE(changed.has_value());
  EXPECT_FALSE(*changed);
  store_.attachment("b.png", "edited bytes, longer than before");
  changed = attachment_file_changed(store_.db(), path, recorded);
  ASSERT_TRUE(changed.has_value());
  EXPECT_TRUE(*changed);
  changed = attachment_file_changed(store_.db(), memo_files_root() / "missing.png", recorded);
  ASSERT_TRUE(changed.has_value());
  EXPECT_FALSE(*changed);
}

}  // namespace
}  // namespace quillet::documents
