#include "documents/archive/commands.h"

#include <filesystem>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/crypto.h"
#include "core/text.h"
#include "db/db.h"
#include "documents/archive/test_archive.h"
#include "documents/comparison/document_comparison.h"
#include "documents/conflicts/previous_versions.h"
#include "documents/store/paths.h"
#include "documents/test_store.h"

namespace quillet::documents {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test_support::archive_note;
using test_support::write_archive_document;

class ArchiveCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = database_.init(store_.root(), [](core::Connection& c) -> core::Result<void> {
      QUILLET_TRY(memos::create_device_state_schema(c));
      return create_document_store_tables(c);
    });
    ASSERT_TRUE(opened.has_value()) << opened.error().full_text();
    database_.set_document_store_hooks(db::DocumentStoreHooks{
        [this] { return ready_; },
        [this](core::Connection&) -> core::Result<void> {
          trace_ += "replay,";
          return {};
        },
        [this](core::Connection&) -> core::Result<void> {
          trace_ += "commit,";
          return {};
        }});
  }

  void exec(const std::string& sql) {
    auto done = database_.with_connection([&](core::Connection& c) { return c.execute(sql); });
    ASSERT_TRUE(done.has_value()) << done.error().full_text();
  }

  json answer_json(const ArchiveAnswer& answer) {
    EXPECT_TRUE(answer.has_value()) << answer.error();
    return answer ? json::parse(*answer) : json();
  }

  test_support::TestStore store_;
  db::AppDatabase database_;
  const fs::path root_ = document_store_dir();
  bool ready_ = true;
  std::string trace_;
};

TEST_F(ArchiveCommands, ArgumentsAreCheckedBeforeAnyWork) {
  EXPECT_EQ(get_archived_document_command(json::object()).error(),
            "invalid args `path` for command `get_archived_document`: command get_archived_document missing required "
            "key path");
  EXPECT_TRUE(purge_archived_documents_command(database_, {{"items", 3}}).error().starts_with(
      "invalid args `items` for command `purge_archived_documents`: "));
  EXPECT_EQ(*purge_archived_documents_command(database_, {{"items", json::array()}}), "null");
  EXPECT_EQ(trace_, "");  // nothing locked for no items

  ready_ = false;
  EXPECT_EQ(list_editor_recovery_command(database_, {{"memoId", "m1"}}).error(),
            "Document storage is not initialized; access is blocked to protect your data");
  EXPECT_EQ(trace_, "");
}

TEST_F(ArchiveCommands, RecoveryComparisonShowsTheLiveFileAgainstItsPreviousVersion) {
  const Document live = archive_note("m1", "now", "Memo");
  write_archive_document(root_, "library/notes/m1.md", live);
  write_archive_document(root_, "recovery/notes/m1.md", archive_note("m1", "before", "Memo"));
  const json comparison = answer_json(get_recovery_comparison_command(database_, {{"path", "recovery/notes/m1.md"}}));
  EXPECT_EQ(trace_, "replay,commit,");
  std::vector<std::string> keys;
  for (const auto& [key, value] : comparison.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"connection", "local", "remote", "review", "stale"}));
  EXPECT_EQ(comparison["connection"], "");
  EXPECT_EQ(comparison["stale"], false);
  EXPECT_EQ(comparison["local"]["text"], "now");
  EXPECT_EQ(comparison["remote"][0]["text"], "before");
  ASSERT_EQ(comparison["remote"].size(), 1u);
  EXPECT_EQ(comparison["remote"][0]["path"], "notes/m1.md");
  EXPECT_EQ(comparison["review"]["source"], "previous");
  EXPECT_EQ(comparison["review"]["variants"][1]["label"], "Previous saved version");

  struct Case {
    const char* name;
    const char* path;
    std::function<void()> arrange;
    const char* error;
  };
  const Case cases[] = {
      {"outside the recovery folder", "library/notes/m1.md", [] {}, "Invalid previous version path"},
      {"four components", "recovery/notes/x/m1.md", [] {}, "Invalid previous version path"},
      {"the live document in the Trash", "recovery/notes/m1.md",
       [&] { fs::remove(root_ / "library/notes/m1.md"); },
       "Document is no longer available. Restore it from Trash first."},
      {"a blank earlier note", "recovery/notes/m1.md",
       [&] {
         write_archive_document(root_, "library/notes/m1.md", live);
         write_archive_document(root_, "recovery/notes/m1.md", archive_note("m1", " \n", "Memo"));
       },
       "There is no earlier edit to compare"},
      {"an equal earlier version", "recovery/notes/m1.md",
       [&] { write_archive_document(root_, "recovery/notes/m1.md", live); }, "There is no earlier edit to compare"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    EXPECT_EQ(get_recovery_comparison_command(database_, {{"path", c.path}}).error(), c.error);
  }
}

TEST_F(ArchiveCommands, EditingComparisonNeedsAnEditingConflict) {
  const Document saved = archive_note("m1", "saved", "Memo");
  write_archive_document(root_, "library/notes/m1.md", saved);
  write_archive_document(root_, "recovery/notes/m1.md", archive_note("m1", "before", "Memo"));
  auto previous = [&](std::string_view) {
    return build_previous_version_conflict(saved, archive_note("m1", "before", "Memo"), std::nullopt);
  };
  EXPECT_EQ(get_editing_comparison_command(database_, {{"conflictId", "previous:x"}}, previous).error(),
            "Choose an editing conflict");

  auto editing = [&](std::string_view) -> core::Result<LoadedConflict> {
    LoadedConflict conflict = QUILLET_TRY(previous(""));
    conflict.snapshot.source = application_api_types::ConflictSource::Editing;
    conflict.snapshot.owner.resource_id = "m1";
    return conflict;
  };
  const json comparison = answer_json(get_editing_comparison_command(database_, {{"conflictId", "editing:x"}}, editing));
  EXPECT_EQ(comparison["connection"], "editing");
  EXPECT_EQ(comparison["local"]["path"], "notes/m1.md");
  EXPECT_EQ(comparison["remote"].size(), 1u);
}

TEST_F(ArchiveCommands, DraftCommandsAnswerSummariesAndTellTheEditor) {
  exec("INSERT INTO memos (id, content, title, created_at) VALUES ('m1', 'saved', 'Memo', '2024-05-01T10:00:00Z')");
  write_archive_document(root_, "library/notes/m1.md", archive_note("m1", "saved", "Memo"));
  EXPECT_EQ(*list_editor_recovery_command(database_, {{"memoId", "m1"}}), "[]");
  int events = 0;
  const json input = {{"recoveryId", "00000000-0000-4000-8000-000000000000"},
                      {"memoId", "m1"},
                      {"textLayer", "source"},
                      {"baselineRevision", "doc:x"},
                      {"title", "T"},
                      {"markdown", "draft"}};
  const json first = answer_json(retain_editor_recovery_command(database_, {{"input", input}}, [&] { ++events; }));
  const json second = answer_json(retain_editor_recovery_command(database_, {{"input", input}}, [&] { ++events; }));
  EXPECT_EQ(first, second);
  EXPECT_EQ(events, 2);
  const json read = answer_json(read_editor_recovery_command(
      database_, {{"memoId", "m1"}, {"recoveryId", "00000000-0000-4000-8000-000000000000"}}));
  EXPECT_EQ(read["markdown"], "draft");
  EXPECT_EQ(read["summary"], first);

  exec("DELETE FROM memos WHERE id='m1'");
  EXPECT_EQ(read_editor_recovery_command(database_,
                                         {{"memoId", "m1"}, {"recoveryId", "00000000-0000-4000-8000-000000000000"}})
                .error(),
            "NotFound: Live recovery owner no longer exists");
}

TEST_F(ArchiveCommands, DiscardGoesThroughTheOperationWithAStableKey) {
  EXPECT_EQ(discard_recovery_idempotency_key("m1", "00000000-0000-4000-8000-000000000000", "rev1"),
            "495ade4e292ffba23b44bef0ef1cfd62e134e191f155c32a6a1cf4780d7c0adb");
  std::vector<json> calls;
  auto call = [&](std::string_view operation, std::string_view client, const json& arguments) -> core::Result<json> {
    EXPECT_EQ(operation, "recovery.discard");
    EXPECT_EQ(client, "internal:native-ui");
    calls.push_back(arguments);
    if (arguments["expected_revision"] == "stale")
      return core::fail(core::into_error(core::ApiError::make(
          core::ErrorCode::RevisionConflict, "Recovered draft changed; review it before discarding", false)));
    return json::object();
  };
  const json args = {{"memoId", "m1"}, {"recoveryId", "r"}, {"revision", "rev1"}};
  EXPECT_EQ(*discard_editor_recovery_command(args, call), "null");
  EXPECT_EQ(*discard_editor_recovery_command(args, call), "null");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], calls[1]);
  EXPECT_EQ(calls[0]["memo_id"], "m1");
  EXPECT_EQ(discard_editor_recovery_command({{"memoId", "m1"}, {"recoveryId", "r"}, {"revision", "stale"}}, call)
                .error(),
            "RevisionConflict: Recovered draft changed; review it before discarding");
}

TEST(DocumentComparisonJson, OptionalKeysAppearOnlyWhenSet) {
  DocumentComparison comparison;
  EXPECT_EQ(write_document_comparison_json(comparison), R"({"local":null,"remote":[],"connection":"","stale":false})");
  ComparisonSide side;
  side.path = "notes/a.md";
  side.missing = true;
  side.context.issues = {"gone"};
  comparison.local = side;
  EXPECT_EQ(write_comparison_side_json(side),
            R"({"missing":true,"context":{"documents":[],"issues":["gone"]},"path":"notes/a.md","text":"",)"
            R"("metadata":null,"verified":false,"truncated":false,"version":"","mergeable":false})");
  side.missing = false;
  EXPECT_TRUE(write_comparison_side_json(side).starts_with(R"({"context":)"));
}

}  // namespace
}  // namespace quillet::documents
