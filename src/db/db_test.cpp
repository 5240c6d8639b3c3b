#include "db/db.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/test_support/temp_dir.h"

namespace quillet::db {
namespace {

namespace fs = std::filesystem;

using quillet::test_support::TempDir;

int bootstrap_calls = 0;
Result<void> create_notes(Connection& c) {
  ++bootstrap_calls;
  return c.execute("CREATE TABLE IF NOT EXISTS notes (id TEXT PRIMARY KEY)");
}
Result<void> failing_bootstrap(Connection&) { return core::fail("Unsupported database schema"); }

mode_t mode_of(const fs::path& p) {
  struct stat st{};
  ::stat(p.c_str(), &st);
  return st.st_mode & 0777;
}

TEST(AppDatabase, OpensPrivatelyOnceAndLoadsTheVectorExtension) {
  TempDir tmp;
  fs::path data = tmp.path() / "a" / "data";
  AppDatabase db;
  bootstrap_calls = 0;
  ASSERT_TRUE(db.init(data, &create_notes).has_value());
  EXPECT_TRUE(db.init(data, &create_notes).has_value());
  EXPECT_EQ(bootstrap_calls, 1);

  auto version = db.with_connection([](Connection& c) -> Result<std::string> {
    QUILLET_TRY(c.execute("INSERT INTO notes VALUES ('n1')"));
    auto st = QUILLET_TRY(c.prepare("SELECT vec_version()"));
    auto row = QUILLET_TRY(st.query_one([](const core::Statement& s) { return s.column_text(0); }));
    return row.value_or("");
  });
  ASSERT_TRUE(version.has_value()) << version.error().full_text();
  EXPECT_EQ(*version, "v0.1.9");

  EXPECT_EQ(mode_of(data), 0700u);
  EXPECT_EQ(mode_of(tmp.path() / "a"), 0700u);
  EXPECT_EQ(mode_of(data / "repository.lock"), 0600u);
  EXPECT_EQ(mode_of(data / "app.db"), 0600u);
  EXPECT_EQ(mode_of(data / "app.db-wal"), 0600u);
  EXPECT_EQ(mode_of(data / "app.db-shm"), 0600u);
  EXPECT_EQ(fs::file_size(data / "repository.lock"), 0u);

  // The ownership lock's descriptor is close-on-exec: a child process never keeps it.
  bool found = false;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (fs::read_symlink(entry.path(), ec) == data / "repository.lock") {
      int fd = std::stoi(entry.path().filename().string());
      EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
      found = true;
    }
  }
  EXPECT_TRUE(found);
}

TEST(AppDatabase, SecondOwnerIsRefused) {
  TempDir tmp;
  AppDatabase first;
  ASSERT_TRUE(first.init(tmp.path(), &create_notes).has_value());
  AppDatabase second;
  auto refused = second.init(tmp.path(), &create_notes);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "This storage profile is already owned by another application process");
  ASSERT_NE(refused.error().cause(), nullptr);
  EXPECT_NE(refused.error().find<core::OsError>(), nullptr);
  EXPECT_TRUE(first.is_open());
  EXPECT_FALSE(second.is_open());
}

TEST(AppDatabase, LockThatIsNotARegularFileIsRefused) {
  TempDir tmp;
  fs::create_directory(tmp.path() / "target");
  fs::create_directory_symlink(tmp.path() / "target", tmp.path() / "repository.lock");
  AppDatabase db;
  auto refused = db.init(tmp.path(), &create_notes);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().full_text(), "Invalid repository ownership lock");
  EXPECT_FALSE(fs::exists(tmp.path() / "app.db"));

  fs::remove(tmp.path() / "repository.lock");
  std::ofstream(tmp.path() / "regular").put('x');
  fs::create_symlink(tmp.path() / "regular", tmp.path() / "repository.lock");
  EXPECT_EQ(db.init(tmp.path(), &create_notes).error().full_text(), "Invalid repository ownership lock");
}

TEST(AppDatabase, FailedBootstrapReleasesEverythingAndCanBeRetried) {
  TempDir tmp;
  AppDatabase db;
  auto failed = db.init(tmp.path(), &failing_bootstrap);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(), "Unsupported database schema");
  EXPECT_FALSE(db.is_open());
  // The ownership lock was given back: another owner can take the folder, and this one can retry later.
  {
    AppDatabase other;
    ASSERT_TRUE(other.init(tmp.path(), &create_notes).has_value());
  }
  AppDatabase again;
  EXPECT_TRUE(again.init(tmp.path(), &create_notes).has_value());
}

// A clean stop leaves everything in app.db itself: a copy of that file alone holds every row.
TEST(AppDatabase, ClosingCheckpointsIntoTheDatabaseFile) {
  TempDir tmp;
  AppDatabase db;
  ASSERT_TRUE(db.init(tmp.path(), &create_notes).has_value());
  ASSERT_TRUE(db.with_connection([](Connection& c) { return c.execute("INSERT INTO notes VALUES ('n1')"); }));
  ASSERT_TRUE(fs::exists(tmp.path() / "app.db-wal"));

  auto closed = db.close();
  ASSERT_TRUE(closed.has_value()) << closed.error().full_text();
  EXPECT_FALSE(db.is_open());
  EXPECT_EQ(db.with_connection([](Connection&) -> Result<void> { return {}; }).error().message(), kNotInitialized);
  EXPECT_FALSE(fs::exists(tmp.path() / "app.db-wal"));
  fs::copy_file(tmp.path() / "app.db", tmp.path() / "copy.db");
  auto copy = Connection::open((tmp.path() / "copy.db").string());
  ASSERT_TRUE(copy.has_value());
  auto st = copy->prepare("SELECT id FROM notes");
  ASSERT_TRUE(st.has_value()) << st.error().full_text();
  auto id = st->query_one([](const core::Statement& row) { return row.column_text(0); });
  ASSERT_TRUE(id.has_value());
  EXPECT_EQ(*id, std::optional<std::string>("n1"));

  // The ownership lock stays held: the folder is still this object's until it is dropped.
  EXPECT_FALSE(AppDatabase().init(tmp.path(), &create_notes).has_value());
  EXPECT_TRUE(db.close().has_value());  // nothing left to close
}

TEST(AppDatabase, StorageGateOrder) {
  TempDir tmp;
  AppDatabase db;
  std::string trace;
  auto body = [&](Connection&) -> Result<int> {
    trace += "body,";
    return 7;
  };

  // No document store yet: blocked before anything else.
  auto blocked = db.with_storage(body);
  EXPECT_EQ(blocked.error().message(), kStorageBlocked);

  bool ready = true;
  bool replay_fails = false;
  bool commit_fails = false;
  db.set_document_store_hooks(DocumentStoreHooks{
      [&] { return ready; },
      [&](Connection&) -> Result<void> {
        trace += "replay,";
        if (replay_fails) return core::fail("replay failed");
        return {};
      },
      [&](Connection&) -> Result<void> {
        trace += "commit,";
        if (commit_fails) return core::fail("commit failed");
        return {};
      }});
  EXPECT_EQ(db.with_storage(body).error().message(), kNotInitialized);
  EXPECT_EQ(trace, "");

  ASSERT_TRUE(db.init(tmp.path(), &create_notes).has_value());
  EXPECT_EQ(*db.with_storage(body), 7);
  EXPECT_EQ(trace, "replay,body,commit,");

  trace.clear();
  replay_fails = true;
  EXPECT_EQ(db.with_storage(body).error().message(), "replay failed");
  EXPECT_EQ(trace, "replay,");

  trace.clear();
  replay_fails = false;
  commit_fails = true;
  EXPECT_EQ(db.with_storage(body).error().message(), "commit failed");
  EXPECT_EQ(trace, "replay,body,commit,");

  // The commit runs after a failing body too, and its error wins.
  trace.clear();
  auto failing_body = [&](Connection&) -> Result<int> {
    trace += "body,";
    return core::fail("statement failed");
  };
  EXPECT_EQ(db.with_storage(failing_body).error().message(), "commit failed");
  commit_fails = false;
  EXPECT_EQ(db.with_storage(failing_body).error().message(), "statement failed");

  ready = false;
  trace.clear();
  EXPECT_EQ(db.with_storage(body).error().message(), kStorageBlocked);
  EXPECT_EQ(trace, "");
}

TEST(AppDatabase, CommitPendingMarkGoesToTheStoreHook) {
  AppDatabase db;
  db.set_document_commit_pending(true);  // no hooks yet: nothing to mark, and no failure
  db.set_document_store_hooks(DocumentStoreHooks{[] { return true; }, {}, {}});
  db.set_document_commit_pending(true);  // a hook left empty does nothing either
  std::vector<bool> marks;
  db.set_document_store_hooks(
      DocumentStoreHooks{[] { return true; }, {}, {}, [&](bool pending) { marks.push_back(pending); }});
  db.set_document_commit_pending(true);
  db.set_document_commit_pending(false);
  EXPECT_EQ(marks, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace quillet::db
