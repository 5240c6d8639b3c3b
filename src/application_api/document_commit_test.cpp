#include "application_api/document_commit.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "core/test_support/env_guard.h"
#include "core/test_support/temp_dir.h"
#include "db/db.h"
#include "documents/store/store.h"
#include "memos/migrations/schema.h"

namespace quillet::application_api {
namespace {

namespace fs = std::filesystem;

TEST(DocumentCommit, StoreIsReadyOnlyForTheCurrentDataDirectoryAndReplaysAPendingCommit) {
  const quillet::test_support::TempDir temp("commit");
  const fs::path& root = temp.path();
  quillet::test_support::EnvGuard env("QUILLET_DATA_DIR", (root / "a").string());
  fs::create_directories(root / "a");
  fs::create_directories(root / "b");
  ASSERT_TRUE(documents::open_document_store().has_value());
  EXPECT_TRUE(document_store_ready());

  auto c = core::Connection::open(":memory:");
  ASSERT_TRUE(c.has_value());
  // The replay rebuilds the application's tables from the store, so they must exist.
  ASSERT_TRUE(c->load_extension(db::vector_extension_path().string(), "sqlite3_vec_init").has_value());
  ASSERT_TRUE(memos::create_device_state_schema(*c).has_value());
  mark_document_commit_pending();
  auto replayed = replay_pending_document_commit(*c);
  ASSERT_TRUE(replayed.has_value()) << replayed.error().full_text();
  EXPECT_FALSE(document_commit_pending());
  // Outside a transaction the commit also drops analysis results; a missing analysis cache is no error.
  EXPECT_TRUE(commit_document_changes(*c).has_value());

  // Another data directory: the opened store is not this one's, and the gate refuses storage.
  env.set("QUILLET_DATA_DIR", (root / "b").string());
  EXPECT_FALSE(document_store_ready());
  mark_document_commit_pending();
  ASSERT_TRUE(replay_pending_document_commit(*c).has_value());
  EXPECT_TRUE(document_commit_pending());  // kept for when the store is ready
  EXPECT_FALSE(document_store_hooks().ready());
}

}  // namespace
}  // namespace quillet::application_api
