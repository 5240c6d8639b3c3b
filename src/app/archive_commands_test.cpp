#include "app/archive_commands.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app_testing/test_folder.h"
#include "application_api/conflicts/local_conflicts.h"
#include "application_api/document_commit.h"
#include "core/sqlite.h"
#include "db/db.h"
#include "documents/codec/checksum_encoding.h"
#include "documents/codec/document.h"
#include "documents/store/paths.h"
#include "documents/store/store.h"
#include "documents/store/store_tables.h"
#include "memos/migrations/driver.h"
#include "panel_notifications/services.h"

namespace quillet::app {
namespace {

using nlohmann::json;

constexpr const char* kRecoveryId = "00000000-0000-4000-8000-000000000000";

// The application's storage in a test folder, with the events the commands send recorded.
class ArchiveCommandEntries : public ::testing::Test {
 public:
  void SetUp() override {
    database.set_document_store_hooks(application_api::document_store_hooks());
    ASSERT_TRUE(database.init(folder.data(), static_cast<db::SchemaBootstrap>(&memos::bootstrap_schema)).has_value());
    ASSERT_TRUE(documents::open_document_store().has_value());
    panel_notifications::InboxServices services;
    services.emit_event = [this](std::string_view name, const json* payload) {
      events.emplace_back(name);
      payloads.push_back(payload != nullptr ? *payload : json());
    };
    recorded.emplace(std::move(services));
  }

  panel_notifications::CommandAnswer answer(std::string_view name, const json& args) {
    auto answered = answer_archive_command(database, name, args);
    EXPECT_TRUE(answered.has_value()) << name;
    return answered.value_or(std::unexpected("not an archive command"));
  }

  app_testing::TestFolder folder{"archive-commands"};
  db::AppDatabase database;
  std::vector<std::string> events;
  std::vector<json> payloads;
  std::optional<panel_notifications::ScopedInboxServices> recorded;
};

TEST_F(ArchiveCommandEntries, AStoredDraftTellsTheEditorAndARefusedOneDoesNot) {
  ASSERT_TRUE(database
                  .with_connection([](core::Connection& c) {
                    return c.execute(
                        "INSERT INTO memos (id, content, title, created_at) "
                        "VALUES ('m1', 'saved', 'Memo', '2024-05-01T10:00:00Z')");
                  })
                  .has_value());
  auto note = documents::make_checksummed_document("note", "m1", {{"memo", {{"title", "Memo"}}}}, "saved");
  ASSERT_TRUE(note.has_value()) << note.error().full_text();
  const std::filesystem::path note_file = documents::document_store_dir() / "library" / "notes" / "m1.md";
  std::filesystem::create_directories(note_file.parent_path());
  std::ofstream(note_file, std::ios::binary) << *documents::encode_document(*note, true);
  json input = {{"recoveryId", kRecoveryId}, {"memoId", "m1"},       {"textLayer", "source"},
                {"baselineRevision", "doc:x"}, {"title", "T"}, {"markdown", "draft"}};
  auto stored = answer("retain_editor_recovery", {{"input", input}});
  ASSERT_TRUE(stored.has_value()) << stored.error();
  EXPECT_EQ(events, std::vector<std::string>{"editing-conflicts-changed"});

  input["textLayer"] = "other";
  auto refused = answer("retain_editor_recovery", {{"input", input}});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(events.size(), 1u);

  auto listed = answer("list_editor_recovery", {{"memoId", "m1"}});
  ASSERT_TRUE(listed.has_value()) << listed.error();
  EXPECT_EQ(json::parse(*listed).size(), 1u);
}

// The editing comparison reads its conflict with the conflict operations' reader; the reader takes the database
// lock itself, so a call made under the command's lock would never return.
TEST_F(ArchiveCommandEntries, TheEditingComparisonReadsItsConflictThroughTheConflictReader) {
  auto expected = application_api::load_local_conflict(database, documents::document_store_dir(), "unknown:x",
                                                       std::nullopt);
  ASSERT_FALSE(expected.has_value());
  auto compared = answer("get_editing_comparison", {{"conflictId", "unknown:x"}});
  ASSERT_FALSE(compared.has_value());
  EXPECT_EQ(compared.error(), expected.error().message());
}

TEST_F(ArchiveCommandEntries, ArgumentsAreCheckedAndOtherNamesAreNotAnswered) {
  EXPECT_EQ(answer("get_archived_document", json::object()).error(),
            "invalid args `path` for command `get_archived_document`: command get_archived_document missing "
            "required key path");
  auto trash = answer("list_document_trash", json::object());
  ASSERT_TRUE(trash.has_value()) << trash.error();
  EXPECT_FALSE(answer_archive_command(database, "list_panel_notifications_cmd", json::object()).has_value());
  EXPECT_FALSE(answer_archive_command(database, "list_document_trash ", json::object()).has_value());
}

// The discard runs the application operation as the native user interface. The storage execution of writes is
// not in this program yet, so the pipeline answers its generic failure; what matters here is that the command
// reaches the operation, after its own argument checks.
TEST_F(ArchiveCommandEntries, ADiscardCallsTheRecoveryDiscardOperation) {
  EXPECT_EQ(answer("discard_editor_recovery", json{{"memoId", "m1"}, {"recoveryId", kRecoveryId}}).error(),
            "invalid args `revision` for command `discard_editor_recovery`: command discard_editor_recovery "
            "missing required key revision");
  EXPECT_EQ(answer("discard_editor_recovery", json{{"memoId", "m1"}, {"recoveryId", kRecoveryId}, {"revision", "r"}})
                .error(),
            "IoError: The application could not complete this operation");
}

TEST_F(ArchiveCommandEntries, ARestoreImportsTheTrashCopyAndTellsWhatChanged) {
  // The store's tables, as the store's start creates them.
  ASSERT_TRUE(database.with_connection([](core::Connection& c) { return documents::create_document_store_tables(c); })
                  .has_value());
  auto note = documents::make_checksummed_document(
      "note", "m2",
      {{"memo",
        {{"id", "m2"}, {"title", "Back"}, {"created_at", "2024-05-01T10:00:00Z"}, {"is_fast_record", 0},
         {"source_text", "kept text"}, {"processed_text", ""}, {"last_text_layer", "source"},
         {"source_type", "voice"}, {"is_pinned", 0}, {"custom_action_text", ""}, {"config_json", "{}"},
         {"memo_completed_at", nullptr}, {"audio_duration_seconds", nullptr}, {"transcription_duration_ms", nullptr},
         {"llm_duration_ms", nullptr}, {"last_edited_at", "2024-05-01T10:00:00Z"}, {"external_memo", nullptr},
         {"voice_source_memo_id", nullptr}}},
       {"selections", json::array()}, {"plans", json::array()}, {"tags", json::array()},
       {"categories", json::array()}, {"files", json::array()},
       {"placement", {{"parent", "group_root"}, {"position", 0}}}},
      "kept text");
  ASSERT_TRUE(note.has_value()) << note.error().full_text();
  const std::filesystem::path root = documents::document_store_dir();
  const std::filesystem::path trash_file = root / "trash" / "notes" / "m2.md";
  std::filesystem::create_directories(trash_file.parent_path());
  std::ofstream(trash_file, std::ios::binary) << *documents::encode_document(*note, true);

  auto restored = answer("restore_document", {{"path", "notes/m2.md"}});
  ASSERT_TRUE(restored.has_value()) << restored.error();
  EXPECT_EQ(*restored, "null");
  EXPECT_TRUE(std::filesystem::exists(root / "library" / "notes" / "m2.md"));
  EXPECT_FALSE(std::filesystem::exists(trash_file));
  auto rows = database.with_connection([](core::Connection& c) -> core::Result<std::string> {
    core::Statement row = QUILLET_TRY(c.prepare("SELECT content FROM memos WHERE id='m2'"));
    if (QUILLET_TRY(row.step()) != core::Step::row) return std::string("(none)");
    return row.column_text(0);
  });
  ASSERT_TRUE(rows.has_value()) << rows.error().full_text();
  EXPECT_EQ(*rows, "kept text");
  ASSERT_EQ(events, (std::vector<std::string>{"documents-synchronized", "agent-reports-changed"}));
  EXPECT_EQ(payloads[0]["changedMemoIds"], json::array({"m2"}));
  EXPECT_EQ(payloads[0]["deleted"], json::array());

  // Nothing left to restore: the Trash copy is gone, and nothing is sent.
  auto again = answer("restore_document", {{"path", "notes/m2.md"}});
  EXPECT_FALSE(again.has_value());
  EXPECT_EQ(events.size(), 2u);
}

}  // namespace
}  // namespace quillet::app
