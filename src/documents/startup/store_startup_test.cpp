#include "documents/startup/store_startup.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/crypto.h"
#include "core/json/codec_io.h"
#include "core/text.h"
#include "documents/archive/test_archive.h"
#include "documents/codec/checksum_encoding.h"
#include "documents/conflicts/editing_conflicts.h"
#include "documents/codec/verified_loading.h"
#include "documents/startup/first_export.h"
#include "documents/startup/test_startup.h"
#include "documents/store/file_io.h"
#include "documents/store/store.h"

namespace quillet::documents {
namespace {

namespace fs = std::filesystem;
using test_support::archive_document;
using test_support::archive_note;
using test_support::exec_sql;
using test_support::query_text;
using test_support::read_all;
using test_support::StartupFolder;
using test_support::write_archive_bytes;
using test_support::write_archive_document;

// Two memos (one with a tag, an inbox item and embeddings), a folder, a finished and an unfinished report.
constexpr const char* kEarlierRows = R"sql(
INSERT INTO memos (id, content, title, created_at, source_text, is_viewed, pipeline_session_id)
  VALUES ('m1', 'First memo', 'One', '2024-05-01T10:00:00Z', 'First memo', 1, 'session-1'),
         ('m2', 'Second memo', 'Two', '2024-05-02T10:00:00Z', 'Second memo', 0, NULL);
INSERT INTO tags (id, name, color) VALUES (1, 'work', '#ff0000');
INSERT INTO memo_tags (memo_id, tag_id) VALUES ('m1', 1);
INSERT INTO memo_groups (id, name, content, created_at, updated_at)
  VALUES ('g1', 'Folder', '["memo_m2"]', '2024-05-03T10:00:00Z', '2024-05-03T10:00:00Z');
UPDATE memo_groups SET content='["memo_m1","g1"]' WHERE id='group_root';
INSERT INTO agent_reports (id, session_id, status, created_at, updated_at, memo_id, messages, is_viewed)
  VALUES ('r-done', 's1', 'completed', '2024-05-04T10:00:00Z', '2024-05-04T10:00:00Z', 'm1', '[]', 1),
         ('r-open', 's2', 'active', '2024-05-05T10:00:00Z', '2024-05-05T10:00:00Z', 'm1', '[]', 0);
INSERT INTO panel_notifications (id, memo_id, report_id, created_at)
  VALUES ('memo-panel:m1', 'm1', NULL, '2024-05-06T10:00:00Z');
INSERT INTO memo_embedding_meta (memo_id, model_id, content_hash) VALUES ('m1', 'model', 'hash');
)sql";

core::Result<void> start(StartupFolder& folder, const StoreStartupServices& services = {}) {
  return start_document_store(folder.database(), services);
}

std::vector<std::string> memo_ids(StartupFolder& folder) {
  std::vector<std::string> ids;
  (void)folder.with([&](core::Connection& c) -> core::Result<void> {
    auto st = QUILLET_TRY(c.prepare("SELECT id FROM memos ORDER BY id"));
    return st.for_each_row([&](const core::Statement& row) { ids.push_back(row.column_text(0)); });
  });
  return ids;
}

TEST(StoreStartup, EmptyDataFolderStartsTwiceWithTheSameStore) {
  StartupFolder folder;
  auto started = start(folder);
  ASSERT_TRUE(started.has_value()) << started.error().full_text();
  EXPECT_EQ(read_all(folder.store() / "initialized.json"), "{\"format\":1}\n");
  EXPECT_EQ(opened_document_store_root(), folder.store());
  EXPECT_FALSE(fs::exists(folder.store() / "migration.db"));  // only an earlier layout gets a safety copy
  EXPECT_EQ(folder.text("SELECT count(*) FROM temp.sqlite_master WHERE type='trigger' AND name LIKE 'local\\_%' "
                            "ESCAPE '\\'"),
            "9");
  EXPECT_EQ(folder.text("SELECT count(*) FROM temp.sqlite_master WHERE type='trigger' AND (name LIKE "
                            "'documents\\_%' ESCAPE '\\' OR name='shared_folder_report_owner_deleting')"),
            "55");
  EXPECT_EQ(folder.text("SELECT count(*) FROM sync_local WHERE key='shared-folders'"), "1");

  // A new process starts on the existing store.
  folder.restart();
  started = start(folder);
  ASSERT_TRUE(started.has_value()) << started.error().full_text();
  EXPECT_EQ(opened_document_store_root(), folder.store());
  EXPECT_EQ(folder.text("SELECT count(*) FROM temp.sqlite_master WHERE type='trigger' AND name LIKE 'local\\_%' "
                            "ESCAPE '\\'"),
            "9");
}

TEST(StoreStartup, EarlierLayoutIsExportedConvertedAndRebuiltInOneCall) {
  StartupFolder folder;
  folder.write_earlier_layout(kEarlierRows);
  auto started = start(folder);
  ASSERT_TRUE(started.has_value()) << started.error().full_text();

  struct stat st {};
  ASSERT_EQ(::stat((folder.store() / "migration.db").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(fs::is_regular_file(folder.store() / "library" / "notes" / "m1.md"));
  EXPECT_TRUE(fs::is_regular_file(folder.store() / "library" / "folders" / "g1.json"));
  EXPECT_TRUE(fs::is_regular_file(folder.store() / "library" / "runs" / "r-done.md"));
  EXPECT_FALSE(fs::exists(folder.store() / "library" / "runs" / "r-open.md"));

  // The current layout: the memo tables are the query index, the device state lives in its own tables.
  EXPECT_EQ(folder.text("SELECT count(*) FROM main.sqlite_master WHERE name IN ('memos','schema_version')"), "0");
  EXPECT_EQ(memo_ids(folder), (std::vector<std::string>{"m1", "m2"}));
  EXPECT_EQ(folder.text("SELECT t.name FROM memo_tags mt JOIN tags t ON t.id=mt.tag_id WHERE mt.memo_id='m1'"),
            "work");
  EXPECT_EQ(folder.text("SELECT content FROM memo_groups WHERE id='g1'"), "[\"memo_m2\"]");
  EXPECT_EQ(folder.text("SELECT content FROM memo_groups WHERE id='group_root'"), "[\"memo_m1\",\"g1\"]");
  EXPECT_EQ(folder.text("SELECT is_viewed || '/' || pipeline_session_id FROM memos WHERE id='m1'"), "1/session-1");
  EXPECT_EQ(folder.text("SELECT is_viewed FROM memo_local_state WHERE id='m1'"), "1");
  EXPECT_EQ(folder.text("SELECT json_extract(payload,'$.status') FROM agent_run_state WHERE id='r-open'"),
            "active");
  EXPECT_EQ(folder.text("SELECT count(*) FROM panel_notifications"), "1");
  EXPECT_EQ(folder.text("SELECT model_id FROM memo_embedding_meta WHERE memo_id='m1'"), "model");
  EXPECT_EQ(folder.text("SELECT count(*) FROM document_agent_activity"), "0");

  // The next start takes the existing store and changes nothing the user sees.
  folder.restart();
  started = start(folder);
  ASSERT_TRUE(started.has_value()) << started.error().full_text();
  EXPECT_EQ(memo_ids(folder), (std::vector<std::string>{"m1", "m2"}));
  EXPECT_EQ(folder.text("SELECT is_viewed FROM memos WHERE id='m1'"), "1");
}

TEST(StoreStartup, AStartStoppedBeforeAnyStepLeavesTheDataAndTheNextStartFinishes) {
  const StartupStep steps[] = {
      StartupStep::store_tables, StartupStep::pending_commit, StartupStep::device_activity,
      StartupStep::first_export, StartupStep::convert_layout, StartupStep::local_state,
      StartupStep::shared_folders, StartupStep::dirty_triggers, StartupStep::inbox,
      StartupStep::publish, StartupStep::retained_drafts, StartupStep::register_store};
  for (StartupStep stop : steps) {
    SCOPED_TRACE(static_cast<int>(stop));
    StartupFolder folder;
    folder.write_earlier_layout(kEarlierRows);
    StoreStartupServices failing;
    failing.probe = [stop](StartupStep step) -> core::Result<void> {
      if (step == stop) return core::fail("injected");
      return {};
    };
    auto stopped = start(folder, failing);
    ASSERT_FALSE(stopped.has_value());
    EXPECT_EQ(stopped.error().message(), "injected");
    EXPECT_FALSE(opened_document_store_root().has_value());
    // The memos are readable: still in the old tables, or already in the exported library.
    const bool converted = folder.text("SELECT count(*) FROM main.sqlite_master WHERE name='memo_local_state'") == "1";
    if (!converted) {
      EXPECT_EQ(folder.text("SELECT count(*) FROM main.memos"), "2");
    } else {
      EXPECT_TRUE(fs::is_regular_file(folder.store() / "library" / "notes" / "m2.md"));
    }

    folder.restart();
    auto finished = start(folder);
    ASSERT_TRUE(finished.has_value()) << finished.error().full_text();
    EXPECT_EQ(memo_ids(folder), (std::vector<std::string>{"m1", "m2"}));
    EXPECT_EQ(folder.text("SELECT is_viewed FROM memos WHERE id='m1'"), "1");
    EXPECT_EQ(opened_document_store_root(), folder.store());
  }
}

TEST(StoreStartup, ExistingStoreRefusesRecordsItCannotFind) {
  struct Case {
    const char* name;
    std::string path;
    const char* where;  // "library", "trash" or "" (nowhere)
    std::string error;  // empty: the start succeeds
  };
  const std::vector<Case> cases = {
      {"in trash only", "notes/gone.md", "trash", ""},
      {"nowhere", "notes/gone.md", "", std::string(kMissingDocumentPrefix) + "notes/gone.md"},
      {"escaping", "../outside.md", "", "Invalid document record path"},
      {"absolute", "/etc/passwd", "", "Invalid document record path"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    StartupFolder folder;
    ASSERT_TRUE(start(folder).has_value());
    if (*test.where != '\0') {
      fs::create_directories(folder.store() / test.where / "notes");
      std::ofstream(folder.store() / test.where / test.path) << "x";
    }
    (void)folder.with([&](core::Connection& c) -> core::Result<void> {
      auto st = QUILLET_TRY(c.prepare("INSERT INTO document_records(path,checksum) VALUES(?1,'x')"));
      QUILLET_TRY(st.bind_all(test.path));
      QUILLET_TRY(st.step());
      return {};
    });
    folder.restart();
    auto started = start(folder);
    if (test.error.empty()) {
      EXPECT_TRUE(started.has_value()) << started.error().full_text();
    } else {
      ASSERT_FALSE(started.has_value());
      EXPECT_EQ(started.error().message(), test.error);
      EXPECT_FALSE(opened_document_store_root().has_value());
    }
  }
}

TEST(StoreStartup, CurrentLayoutWithoutMarkerButWithDocumentsIsNotExportedAgain) {
  StartupFolder folder;
  ASSERT_TRUE(start(folder).has_value());
  fs::remove(folder.store() / "initialized.json");
  fs::create_directories(folder.store() / "library");
  folder.restart();
  auto started = start(folder);
  ASSERT_FALSE(started.has_value());
  EXPECT_EQ(started.error().message(), kDocumentFilesMissing);
  EXPECT_FALSE(fs::exists(folder.store() / "initialized.json"));

  // Without the library but with a recorded document: the same refusal.
  fs::remove_all(folder.store() / "library");
  (void)folder.with([](core::Connection& c) { return c.execute("INSERT INTO document_records VALUES('notes/a.md','x')"); });
  started = start(folder);
  ASSERT_FALSE(started.has_value());
  EXPECT_EQ(started.error().message(), kDocumentFilesMissing);
}

TEST(StoreStartup, AMarkerThatCannotBeLookedAtFailsInsteadOfExportingAgain) {
  StartupFolder folder;
  folder.write_earlier_layout(kEarlierRows);
  fs::create_directories(folder.store());
  // A loop of links: looking at the marker fails with ELOOP, which is not "not found".
  fs::create_symlink("loop-b", folder.store() / "initialized.json");
  fs::create_symlink("initialized.json", folder.store() / "loop-b");
  auto started = start(folder);
  ASSERT_FALSE(started.has_value());
  EXPECT_FALSE(fs::exists(folder.store() / "migration.db"));
  EXPECT_FALSE(fs::exists(folder.store() / "library"));
  EXPECT_EQ(folder.text("SELECT count(*) FROM main.memos"), "2");
}

TEST(StoreStartup, StoreTablesAndRoutingTriggerExistAfterTheStart) {
  StartupFolder folder;
  ASSERT_TRUE(start(folder).has_value());
  for (const char* name :
       {"document_records", "document_label_ids", "document_asset_cache", "document_agent_activity",
        "document_journal", "document_imported_plans", "document_device_commits", "sync_local",
        "document_shared_folders", "document_origins"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(folder.text(std::string("SELECT count(*) FROM main.sqlite_master WHERE name='") + name + "'"), "1");
  }
  for (const char* name : {"document_dirty", "document_routing_dirty", "document_orphan_reports",
                           "document_rebuild_guard", "shared_folder_report_owner_deleting"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(folder.text(std::string("SELECT count(*) FROM temp.sqlite_master WHERE name='") + name + "'"), "1");
  }
}

TEST(StoreStartup, ImportMarksOfPlansTheExportRegisteredDoNotSurviveAStart) {
  StartupFolder folder;
  ASSERT_TRUE(start(folder).has_value());
  (void)folder.with([](core::Connection& c) {
    return c.execute(
        "INSERT INTO document_agent_activity VALUES('p-old',1,'1970-01-01T00:00:00Z'),('p-new',1,'2024-01-01T00:00:00Z');"
        "INSERT INTO document_imported_plans VALUES('p-old',1),('p-new',2);");
  });
  folder.restart();
  ASSERT_TRUE(start(folder).has_value());
  EXPECT_EQ(folder.text("SELECT group_concat(plan_id) FROM document_imported_plans"), "p-new");
}

TEST(StoreStartup, InboxItemsGoIntoANoteThatLacksThem) {
  StartupFolder folder;
  folder.write_earlier_layout(kEarlierRows);
  ASSERT_TRUE(start(folder).has_value());
  // A note that came from elsewhere without its inbox list, and an inbox item of its memo.
  const fs::path note = folder.store() / "library" / "notes" / "m2.md";
  auto loaded = load_document_file(note);
  ASSERT_TRUE(loaded.has_value());
  Document bare = *loaded;
  bare.metadata.erase("notifications");
  bare.checksum = *compute_document_checksum(bare);
  ASSERT_TRUE(write_store_file(note, *encode_document(bare, true)).has_value());
  auto added = folder.with([](core::Connection& c) {
    return c.execute("INSERT INTO panel_notifications (id, memo_id, report_id, created_at) VALUES "
                     "('n-m2','m2','r-done',strftime('%Y-%m-%dT%H:%M:%SZ','now')),"
                     "('memo-panel:m2','m2',NULL,strftime('%Y-%m-%dT%H:%M:%SZ','now'))");
  });
  ASSERT_TRUE(added.has_value()) << added.error().full_text();

  folder.restart();
  auto started = start(folder);
  ASSERT_TRUE(started.has_value()) << started.error().full_text();
  auto published = load_document_file(note);
  ASSERT_TRUE(published.has_value());
  ASSERT_TRUE(published->metadata.contains("notifications"));
  ASSERT_EQ(published->metadata["notifications"].size(), 1u);
  EXPECT_EQ(published->metadata["notifications"][0]["id"], "agent-panel:r-done");
}

TEST(StoreStartup, DamagedOrForeignFilesInTheStoreAreasFailClearlyOrAreLeftAlone) {
  struct Case {
    const char* name;
    std::string path;    // relative to the store
    std::string content;  // "<loop>": a link to itself
    bool starts;
  };
  const std::vector<Case> cases = {
      {"truncated library note", "library/notes/m2.md", "<half>", false},
      {"foreign library file", "library/notes/readme.txt", "hello", false},
      {"unreadable library note", "library/notes/loop.md", "<loop>", false},
      {"truncated Trash note", "trash/notes/m9.md", "<half>", true},
      {"foreign Trash file", "trash/notes/readme.txt", "hello", true},
      {"unreadable Trash note", "trash/notes/loop.md", "<loop>", true},
      {"truncated ready list", "pending/ready.json", "[{\"path\":", false},
      {"truncated device commit", "device-commits/6ba7b810-9dad-41d1-80b4-00c04fd430c8.json", "{\"id\":", false},
      {"foreign device-commit file", "device-commits/notes.txt", "hello", true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    StartupFolder folder;
    folder.write_earlier_layout(kEarlierRows);
    ASSERT_TRUE(start(folder).has_value());
    const fs::path file = folder.store() / test.path;
    fs::create_directories(file.parent_path());
    if (test.content == "<loop>") {
      fs::create_symlink(file.filename(), file);
    } else if (test.content == "<half>") {
      const std::string whole = read_all(folder.store() / "library" / "notes" / "m2.md");
      fs::remove(file);
      std::ofstream(file, std::ios::binary) << whole.substr(0, whole.size() / 2);
    } else {
      std::ofstream(file, std::ios::binary) << test.content;
    }
    folder.restart();
    auto started = start(folder);
    EXPECT_EQ(started.has_value(), test.starts) << (started ? "" : started.error().full_text());
    if (!started) {
      EXPECT_FALSE(started.error().full_text().empty());
      EXPECT_FALSE(opened_document_store_root().has_value());
    }
    EXPECT_TRUE(fs::is_symlink(file) || fs::exists(file));  // never removed on the way
  }
}

TEST(StoreStartup, LibraryFilesItCannotTakeAreListedForReview) {
  StartupFolder folder;
  folder.write_earlier_layout(kEarlierRows);
  ASSERT_TRUE(start(folder).has_value());
  const fs::path notes = folder.store() / "library" / "notes";
  const std::string whole = read_all(notes / "m2.md");
  fs::remove(notes / "m2.md");
  std::ofstream(notes / "m2.md", std::ios::binary) << whole.substr(0, whole.size() / 2);
  std::ofstream(notes / "say \"hi\".txt", std::ios::binary) << "hello";
  folder.restart();

  auto started = start(folder);
  ASSERT_FALSE(started.has_value());
  const std::string text = started.error().full_text();
  // Every such file in path order, each path and reason quoted with quotation marks escaped.
  EXPECT_TRUE(text.starts_with(std::string(kReviewPrefix) + "{\"notes/m2.md\": \"")) << text;
  EXPECT_NE(text.find("\", \"notes/say \\\"hi\\\".txt\": \"Not an application document"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("\"}")) << text;
  EXPECT_FALSE(opened_document_store_root().has_value());

  // Once the files are mended the store starts.
  fs::remove(notes / "say \"hi\".txt");
  std::ofstream(notes / "m2.md", std::ios::binary) << whole;
  folder.restart();
  EXPECT_TRUE(start(folder).has_value());
}

TEST(StoreStartup, ARepairAfterTheStartKeepsTheDeviceLocalState) {
  StartupFolder folder;
  folder.write_earlier_layout(kEarlierRows);
  ASSERT_TRUE(start(folder).has_value());
  auto repaired = folder.with([](core::Connection& c) -> core::Result<void> {
    QUILLET_TRY(c.execute("UPDATE memos SET is_viewed=1, last_opened_at='2024-07-01T00:00:00Z' WHERE id='m2'"));
    return repair_database_from_store(c);
  });
  ASSERT_TRUE(repaired.has_value()) << repaired.error().full_text();
  EXPECT_EQ(folder.text("SELECT is_viewed || last_opened_at FROM memo_local_state WHERE id='m2'"),
            "12024-07-01T00:00:00Z");
  EXPECT_EQ(folder.text("SELECT is_viewed FROM memos WHERE id='m2'"), "1");
}

// The steps other parts of the store own run inside the start: the conflict copies drain into previous versions,
// the run checkpoints reach the rebuilt index, older editor drafts get their provenance and unused legacy traces go.
TEST(StoreStartup, AnExistingStoreStartRunsTheArchiveAndIndexSteps) {
  constexpr const char* kDraft = "00000000-0000-4000-8000-00000000000a";
  const std::string trace = core::concat({"assets/", core::sha256_hex("legacy"), ".jsonl"});
  StartupFolder folder;
  folder.write_earlier_layout(kEarlierRows);
  ASSERT_TRUE(start(folder).has_value());
  folder.restart();

  write_archive_document(folder.store(), "conflicts/m1.md", archive_note("m1", "An edit from elsewhere"));
  RetainedDraftMetadata older;  // a draft written before drafts kept what they were started from
  older.memo_id = "m1";
  older.text_layer = "source";
  older.baseline_revision = "doc:x";
  older.title = "T";
  older.updated_at = "2020-01-01T00:00:00+00:00";
  const std::string draft_path = core::concat({"editing-recovery/", core::sha256_hex("m1"), "/", kDraft, ".md"});
  write_archive_document(folder.store(), draft_path, archive_note(kDraft, "draft", "", core::json::to_value(older)));
  write_archive_bytes(folder.store() / "library" / trace, "legacy trace");
  write_archive_document(folder.store(), "exchange/copies/runs/legacy.md",
                         archive_document("run", "legacy", {{"trace", trace}}));
  ASSERT_TRUE(folder
                  .with([](core::Connection& c) {
                    return c.execute(
                        "INSERT INTO agent_run_state(id,payload) VALUES('r-run','{\"id\":\"r-run\",\"session_id\":"
                        "\"s\",\"status\":\"active\",\"created_at\":\"t\",\"updated_at\":\"2024-06-01T00:00:00Z\"}')");
                  })
                  .has_value());

  auto started = start(folder);
  ASSERT_TRUE(started.has_value()) << started.error().full_text();
  EXPECT_FALSE(fs::exists(folder.store() / "conflicts" / "m1.md"));
  auto previous = load_document_file(folder.store() / "recovery" / "notes" / "m1.md");
  ASSERT_TRUE(previous.has_value()) << previous.error().full_text();
  EXPECT_EQ(previous->body, "An edit from elsewhere");
  EXPECT_EQ(folder.text("SELECT status FROM agent_reports WHERE id='r-run'"), "active");
  auto draft = load_document_file(folder.store() / draft_path);
  ASSERT_TRUE(draft.has_value()) << draft.error().full_text();
  auto upgraded = core::json::decode_value<RetainedDraftMetadata>(draft->metadata);
  ASSERT_TRUE(upgraded.has_value());
  EXPECT_EQ(upgraded->saved, read_all(folder.store() / "library" / "notes" / "m1.md"));
  EXPECT_FALSE(fs::exists(folder.store() / "library" / trace));
}

// The trace clean-up holds back when a retained area cannot be read with certainty; the start goes on without it.
TEST(StoreStartup, ATraceCleanupThatMustHoldBackDoesNotStopTheStart) {
  const std::string trace = core::concat({"assets/", core::sha256_hex("legacy"), ".jsonl"});
  StartupFolder folder;
  ASSERT_TRUE(start(folder).has_value());
  folder.restart();
  write_archive_bytes(folder.store() / "library" / trace, "legacy trace");
  write_archive_document(folder.store(), "exchange/copies/runs/legacy.md",
                         archive_document("run", "legacy", {{"trace", trace}}));
  fs::create_directories(folder.store() / "exchange" / "baseline");
  fs::create_symlink(folder.root(), folder.store() / "exchange" / "baseline" / "link.md");

  auto started = start(folder);
  ASSERT_TRUE(started.has_value()) << started.error().full_text();
  EXPECT_EQ(opened_document_store_root(), folder.store());
  EXPECT_TRUE(fs::exists(folder.store() / "library" / trace));
}

}  // namespace
}  // namespace quillet::documents
