#include "documents/review/sync_state.h"

#include <string>

#include <gtest/gtest.h>

#include "core/test_support/temp_dir.h"
#include "db/db.h"
#include "documents/shared_folders/registry.h"

namespace quillet::documents {
namespace {

core::Result<void> sync_local_only_schema(core::Connection& c) { return create_sync_local_table(c); }

// A database of its own with fake document-store hooks whose answers the test sets.
class SyncStateSave : public ::testing::Test {
 protected:
  void SetUp() override {
    db::DocumentStoreHooks hooks;
    hooks.ready = [this] { return ready_; };
    hooks.replay_pending_commit = [this](core::Connection&) -> core::Result<void> {
      if (replay_error_) return core::fail(*replay_error_);
      return {};
    };
    hooks.commit_changes = [this](core::Connection&) -> core::Result<void> {
      ++commits_;
      if (commit_error_) return core::fail(*commit_error_);
      return {};
    };
    database_.set_document_store_hooks(std::move(hooks));
  }

  void open() { ASSERT_TRUE(database_.init(dir_.path(), sync_local_only_schema).has_value()); }

  std::optional<std::string> row(const std::string& key) {
    auto value = database_.with_connection([&](core::Connection& c) -> core::Result<std::optional<std::string>> {
      auto st = c.prepare("SELECT value FROM sync_local WHERE key=?1");
      if (!st) return std::unexpected(st.error());
      if (auto bound = st->bind_all(key); !bound) return std::unexpected(bound.error());
      auto step = st->step();
      if (!step) return std::unexpected(step.error());
      if (*step != core::Step::row) return std::optional<std::string>();
      return std::optional<std::string>(st->column_text(0));
    });
    EXPECT_TRUE(value.has_value()) << value.error().full_text();
    return value.value_or(std::nullopt);
  }

  std::int64_t total_changes() {
    return database_.with_connection([](core::Connection& c) -> core::Result<std::int64_t> {
                      return c.total_changes();
                    })
        .value();
  }

  quillet::test_support::TempDir dir_{"sync-state"};
  db::AppDatabase database_;
  bool ready_ = true;
  std::optional<std::string> replay_error_;
  std::optional<std::string> commit_error_;
  int commits_ = 0;
};

TEST(SyncStateText, AnEmptyStateWritesEveryMemberInOrder) {
  EXPECT_EQ(encode_folder_sync_state(FolderSyncState::empty()),
            R"({"connection_id":"","checkpoint_namespace":"","root":"","approved":false,"baseline":{},)"
            R"("synced_at":{},"pending":[],"deletion_groups":[],"errors":[],"remote_count":0,"asset_stamps":{},)"
            R"("observed":{},"scope_paths":[],"interval_minutes":0,"auto_merge_simple":false,"issues":[]})");
}

TEST(SyncStateText, MapsAndScopePathsAreSortedAndAbsentValuesNull) {
  FolderSyncState state;
  state.baseline = {{"b", "2"}, {"a", "1"}};
  state.scope_paths = {"notes/z.md", "notes/a.md", "notes/z.md"};
  state.observed["x"] = SyncObserved{{"x", 5, std::nullopt}, {"y", std::nullopt, "t"}, "c", std::nullopt};
  state.pending.push_back(SyncDecision{"p", std::nullopt, "T", "k", "l", std::nullopt, {{"v", "c"}}});
  state.issues.push_back(SyncIssue{"notes/a.md", "A", "m", "d\n\"q\""});
  const std::string text = encode_folder_sync_state(state);
  EXPECT_NE(text.find(R"("baseline":{"a":"1","b":"2"})"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("scope_paths":["notes/a.md","notes/z.md"])"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("observed":{"x":{"local":{"name":"x","size":5,"modified":null},)"
                      R"("remote":{"name":"y","size":null,"modified":"t"},"checksum":"c","assets":null}})"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("pending":[{"path":"p","remotePath":null,"title":"T","kind":"k","local":"l",)"
                      R"("remote":null,"variants":[{"path":"v","checksum":"c"}]}])"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("detail":"d\n\"q\"")"), std::string::npos) << text;

  auto read = decode_folder_sync_state(text);
  ASSERT_TRUE(read.has_value()) << read.error().full_text();
  EXPECT_EQ(encode_folder_sync_state(*read), text);
}

TEST(SyncStateText, ReaderNamesAMissingRequiredField) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"approved":true,"baseline":{},"pending":[]})", "root"},
      {R"({"root":"/r","baseline":{},"pending":[]})", "approved"},
      {R"({"root":"/r","approved":true,"pending":[]})", "baseline"},
      {R"({"root":"/r","approved":true,"baseline":{}})", "pending"},
  };
  for (const auto& [text, field] : cases) {
    SCOPED_TRACE(field);
    auto read = decode_folder_sync_state(text);
    ASSERT_FALSE(read.has_value());
    EXPECT_NE(read.error().message().find(std::string("`") + field + "`"), std::string::npos)
        << read.error().message();
  }
  auto minimal = decode_folder_sync_state(R"({"root":"/r","approved":true,"baseline":{},"pending":[]})");
  ASSERT_TRUE(minimal.has_value());
  EXPECT_EQ(minimal->root, "/r");
}

TEST_F(SyncStateSave, StoresUnderTheFolderKeyAndSkipsAnUnchangedText) {
  open();
  FolderSyncState single;
  single.root = "/sync";
  ASSERT_TRUE(save_folder_sync_state(database_, single).has_value());
  EXPECT_EQ(row("documents"), encode_folder_sync_state(single));

  FolderSyncState folder = single;
  folder.connection_id = "f1";
  ASSERT_TRUE(save_folder_sync_state(database_, folder).has_value());
  EXPECT_EQ(row("shared-folder:f1"), encode_folder_sync_state(folder));

  const std::int64_t before = total_changes();
  ASSERT_TRUE(save_folder_sync_state(database_, folder).has_value());
  EXPECT_EQ(total_changes(), before);

  folder.approved = true;
  ASSERT_TRUE(save_folder_sync_state(database_, folder).has_value());
  EXPECT_EQ(total_changes(), before + 1);
  EXPECT_EQ(row("shared-folder:f1"), encode_folder_sync_state(folder));
  EXPECT_EQ(commits_, 4);
}

TEST_F(SyncStateSave, Refusals) {
  FolderSyncState state;
  state.root = "/sync";

  auto not_open = save_folder_sync_state(database_, state);
  ASSERT_FALSE(not_open.has_value());
  EXPECT_EQ(not_open.error().message(), db::kNotInitialized);

  open();
  ready_ = false;
  auto blocked = save_folder_sync_state(database_, state);
  ASSERT_FALSE(blocked.has_value());
  EXPECT_EQ(blocked.error().message(), db::kStorageBlocked);
  ready_ = true;

  replay_error_ = "replay failed";
  auto replay = save_folder_sync_state(database_, state);
  ASSERT_FALSE(replay.has_value());
  EXPECT_EQ(replay.error().message(), "replay failed");
  EXPECT_EQ(row("documents"), std::nullopt);
  EXPECT_EQ(commits_, 0);
  replay_error_.reset();

  // A failed commit is the result, but the row already holds the new text.
  commit_error_ = "commit failed";
  auto commit = save_folder_sync_state(database_, state);
  ASSERT_FALSE(commit.has_value());
  EXPECT_EQ(commit.error().message(), "commit failed");
  EXPECT_EQ(row("documents"), encode_folder_sync_state(state));
  commit_error_.reset();

  // A failed statement still runs the commit hook.
  ASSERT_TRUE(database_.with_connection([](core::Connection& c) { return c.execute("DROP TABLE sync_local"); }));
  const int commits = commits_;
  EXPECT_FALSE(save_folder_sync_state(database_, state).has_value());
  EXPECT_EQ(commits_, commits + 1);
}

}  // namespace
}  // namespace quillet::documents
