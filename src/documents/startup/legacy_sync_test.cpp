#include "documents/startup/legacy_sync.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/crypto.h"
#include "documents/projection/projection.h"
#include "documents/shared_folders/registry.h"
#include "documents/startup/test_startup.h"
#include "documents/store/deletion_intents.h"
#include "documents/store/file_io.h"
#include "documents/store/paths.h"
#include "documents/test_store.h"

namespace quillet::documents {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test_support::query_text;

Document legacy_document(const std::string& kind, const std::string& id, json metadata = json::object()) {
  auto made = make_document(kind, id, std::move(metadata), kind == "note" || kind == "run" ? "body" : "");
  EXPECT_TRUE(made.has_value()) << made.error().full_text();
  return *made;
}

DocumentMap map_of(const std::vector<Document>& documents) {
  DocumentMap out;
  for (const Document& d : documents) out.emplace(document_relative_path(d.kind, d.id), d);
  return out;
}

class LegacySyncSettings : public ::testing::Test {
 protected:
  void set_legacy(const std::string& value) {
    auto st = store_.db().prepare("INSERT OR REPLACE INTO sync_local(key,value) VALUES('documents',?1)");
    ASSERT_TRUE(st.has_value());
    ASSERT_TRUE(st->bind_all(value).has_value());
    ASSERT_TRUE(st->step().has_value());
  }
  Registry registry() {
    auto loaded = load_shared_folder_registry(store_.db());
    EXPECT_TRUE(loaded.has_value()) << loaded.error().full_text();
    return loaded ? *loaded : Registry{};
  }
  std::string text(const std::string& sql) { return query_text(store_.db(), sql); }

  test_support::TestStore store_;
};

TEST_F(LegacySyncSettings, WithoutLegacyRecordAnEmptyRegistryIsStoredOnce) {
  auto created = migrate_legacy_sync_settings(store_.db(), {}, {});
  ASSERT_TRUE(created.has_value()) << created.error().full_text();
  EXPECT_TRUE(*created);
  const Registry stored = registry();
  EXPECT_TRUE(stored.folders.empty());
  EXPECT_EQ(stored.interval_minutes, 5);
  EXPECT_FALSE(stored.auto_merge_simple);
  EXPECT_EQ(text("SELECT count(*) FROM document_routing_dirty"), "0");

  // A registry exists: nothing is read, even a broken legacy record.
  set_legacy("{broken");
  auto again = migrate_legacy_sync_settings(store_.db(), {}, {});
  ASSERT_TRUE(again.has_value());
  EXPECT_FALSE(*again);
}

TEST_F(LegacySyncSettings, LegacyValuesBecomeRegistrySettings) {
  struct Case {
    const char* record;
    int interval;
    bool auto_merge;
    bool has_folder;
    const char* name;
  };
  for (const Case& test : {
           Case{R"({"interval_minutes":0})", 1, false, false, ""},
           Case{R"({"interval_minutes":45,"auto_merge_simple":true})", 10, true, false, ""},
           Case{R"({"interval_minutes":-3,"auto_merge_simple":"true"})", 5, false, false, ""},
           Case{R"({"interval_minutes":2.5})", 5, false, false, ""},
           Case{R"({"interval_minutes":"7"})", 5, false, false, ""},
           Case{R"({"interval_minutes":7,"root":"/home/u/Sync/"})", 7, false, true, "Sync"},
           Case{R"({"root":"relative/Sync"})", 5, false, true, "Shared folder"},
           Case{R"({"root":"/"})", 5, false, true, "Shared folder"},
           Case{R"({"root":""})", 5, false, false, ""},
           Case{R"([1,2])", 5, false, false, ""},
       }) {
    SCOPED_TRACE(test.record);
    store_.exec("DELETE FROM sync_local");
    set_legacy(test.record);
    auto created = migrate_legacy_sync_settings(store_.db(), {}, {});
    ASSERT_TRUE(created.has_value()) << created.error().full_text();
    const Registry stored = registry();
    EXPECT_EQ(stored.interval_minutes, test.interval);
    EXPECT_EQ(stored.auto_merge_simple, test.auto_merge);
    ASSERT_EQ(stored.folders.size(), test.has_folder ? 1u : 0u);
    if (test.has_folder) {
      EXPECT_EQ(stored.folders.front().name, test.name);
    }
  }
}

TEST_F(LegacySyncSettings, TheLegacyFolderBecomesOneSharedFolderWithItsDocuments) {
  set_legacy(R"({"root":"/home/u/Sync","approved":true,"zeta":1,"baseline":{}})");
  const DocumentMap library = map_of({
      legacy_document("note", "n1"),
      legacy_document("run", "r-of-n1", {{"memo_id", "n1"}}),
      legacy_document("run", "r-alone", {{"memo_id", "gone"}}),
      legacy_document("run", "r-chat", {{"assistantChatId", "c1"}}),
  });
  const DocumentMap trash = map_of({legacy_document("note", "n1"), legacy_document("note", "t1"),
                                    legacy_document("run", "r-chat2", {{"assistantChatId", "c2"}})});
  auto created = migrate_legacy_sync_settings(store_.db(), library, trash);
  ASSERT_TRUE(created.has_value()) << created.error().full_text();

  const Registry stored = registry();
  ASSERT_EQ(stored.folders.size(), 1u);
  const SharedFolder& folder = stored.folders.front();
  EXPECT_EQ(folder.location, "/home/u/Sync");
  EXPECT_TRUE(folder.connected);
  EXPECT_TRUE(folder.sync_local);
  EXPECT_EQ(folder.checkpoint_namespace, core::sha256_hex("/home/u/Sync"));
  EXPECT_EQ(text("SELECT value FROM sync_local WHERE key='shared-folder:" + folder.id + "'"),
            R"({"approved":true,"baseline":{},"checkpoint_namespace":")" + folder.checkpoint_namespace +
                R"(","connection_id":")" + folder.id + R"(","root":"/home/u/Sync","zeta":1})");
  EXPECT_EQ(text("SELECT count(*) FROM sync_local WHERE key='documents'"), "1");
  EXPECT_EQ(text("SELECT group_concat(document_path) FROM (SELECT document_path FROM document_shared_folders "
                 "ORDER BY document_path)"),
            "notes/n1.md,notes/t1.md,runs/r-alone.md");
  EXPECT_EQ(text("SELECT count(*) FROM document_routing_dirty"), "0");
}

TEST_F(LegacySyncSettings, LegacyTextThatIsNotJsonChangesNothing) {
  set_legacy("{not json");
  auto created = migrate_legacy_sync_settings(store_.db(), {}, {});
  ASSERT_FALSE(created.has_value());
  EXPECT_EQ(created.error().message(), "Invalid legacy sync settings");
  EXPECT_EQ(text("SELECT count(*) FROM sync_local WHERE key='shared-folders'"), "0");
  EXPECT_TRUE(store_.db().is_autocommit());
}

TEST_F(LegacySyncSettings, DeletionIntentsWithoutTargetsGetTheLegacyNamespace) {
  const fs::path queue_file = document_store_dir() / kDeletionQueuePath;
  const auto write_queue = [&](bool targeted) {
    DeletionQueue queue;
    queue.intents["notes/a.md"].generation = "g1";
    if (targeted) {
      queue.intents["notes/b.md"].generation = "g2";
      queue.intents["notes/b.md"].targets = std::vector<std::string>{"x"};
    }
    ASSERT_TRUE(write_store_file(queue_file, serialize_deletion_state(queue)).has_value());
  };
  const auto stored = [&]() {
    auto read = load_deletion_intents(document_store_dir());
    EXPECT_TRUE(read.has_value());
    return read ? *read : DeletionQueue{};
  };

  // No queue at all: nothing to write.
  ASSERT_TRUE(assign_legacy_deletion_targets(store_.db()).has_value());
  EXPECT_FALSE(fs::exists(queue_file));

  write_queue(true);
  set_legacy(R"({"root":"/home/u/Sync"})");
  ASSERT_TRUE(assign_legacy_deletion_targets(store_.db()).has_value());
  DeletionQueue queue = stored();
  EXPECT_EQ(queue.intents["notes/a.md"].targets, std::vector<std::string>{core::sha256_hex("/home/u/Sync")});
  EXPECT_EQ(queue.intents["notes/b.md"].targets, std::vector<std::string>{"x"});

  // Every intent has targets: the file is not written again.
  struct stat before {};
  ASSERT_EQ(::stat(queue_file.c_str(), &before), 0);
  ASSERT_TRUE(assign_legacy_deletion_targets(store_.db()).has_value());
  struct stat after {};
  ASSERT_EQ(::stat(queue_file.c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);

  // Without a legacy record the targets are an empty set.
  store_.exec("DELETE FROM sync_local");
  write_queue(false);
  ASSERT_TRUE(assign_legacy_deletion_targets(store_.db()).has_value());
  EXPECT_EQ(stored().intents["notes/a.md"].targets, std::vector<std::string>{});
}

}  // namespace
}  // namespace quillet::documents
