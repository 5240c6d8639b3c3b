#include "documents/store/store.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "core/sqlite.h"
#include "core/test_support/env_guard.h"
#include "core/test_support/temp_dir.h"
#include "db/db.h"
#include "events/change_hooks.h"
#include "memos/migrations/schema.h"

namespace quillet::documents {
namespace {

namespace fs = std::filesystem;

class DocumentStore : public ::testing::Test {
 protected:
  void SetUp() override { events::change_hooks().set_documents_saved([this] { ++saved_; }); }
  void TearDown() override { events::change_hooks().set_documents_saved({}); }

  quillet::test_support::TempDir dir_{"store"};
  const fs::path root_ = dir_.path();
  quillet::test_support::EnvGuard env_{"QUILLET_DATA_DIR", root_.string()};
  int saved_ = 0;
};

TEST_F(DocumentStore, OpenCreatesAPrivateFolderAndRecordsIt) {
  ASSERT_TRUE(open_document_store().has_value());
  struct stat st{};
  ASSERT_EQ(::stat((root_ / "document-store").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(opened_document_store_root(), root_ / "document-store");

  fs::remove(root_ / "document-store");
  std::ofstream(root_ / "document-store") << "x";
  auto opened = open_document_store();
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error().message(), "The document store is not a folder");
}

TEST_F(DocumentStore, PublishWritesAndRemovesGivenFilesThroughOneBatch) {
  auto c = core::Connection::open(":memory:");
  ASSERT_TRUE(c.has_value());
  // Publication routes reports of deleted memos, so the memo tables must exist.
  ASSERT_TRUE(c->load_extension(db::vector_extension_path().string(), "sqlite3_vec_init").has_value());
  ASSERT_TRUE(memos::create_device_state_schema(*c).has_value());
  ASSERT_TRUE(open_document_store().has_value());
  const fs::path store = root_ / "document-store";
  ASSERT_TRUE(publish_dirty_documents(*c, {{"notes/a.md", "body"}, {"labels/b.json", "{}"}}).has_value());
  EXPECT_TRUE(fs::is_regular_file(store / "notes" / "a.md"));
  EXPECT_FALSE(fs::exists(store / "pending" / "ready.json"));

  ASSERT_TRUE(publish_dirty_documents(*c, {{"notes/a.md", std::nullopt}, {"notes/missing.md", std::nullopt}}).has_value());
  EXPECT_FALSE(fs::exists(store / "notes" / "a.md"));
  EXPECT_EQ(saved_, 0);  // no user-visible document changed

  for (const char* bad : {"", "/etc/passwd", "../escape.md", "notes/../../escape.md", "pending/ready.json",
                          "device-commits/6ba7b810-9dad-11d1-80b4-00c04fd430c8.json", "notes/a\\b.md"}) {
    SCOPED_TRACE(bad);
    auto published = publish_dirty_documents(*c, {{"labels/ok.json", "{}"}, {bad, "x"}});
    ASSERT_FALSE(published.has_value());
    EXPECT_EQ(published.error().message(), "Unsafe document path");
    EXPECT_FALSE(fs::exists(store / "labels" / "ok.json"));  // the batch is dropped without its ready list
  }
  EXPECT_FALSE(fs::exists(root_ / "escape.md"));
}

}  // namespace
}  // namespace quillet::documents
