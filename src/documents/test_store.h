// Test support: a data directory of the test's own (QUILLET_DATA_DIR points at it while the object lives), the
// application database layout on a connection opened the way the application opens it, the document store's
// tables, and helpers that write memos, attachment rows and attachment files.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/sqlite.h"
#include "core/test_support/env_guard.h"
#include "core/test_support/temp_dir.h"
#include "db/db.h"
#include "documents/store/files.h"
#include "documents/store/store_tables.h"
#include "memos/migrations/schema.h"

namespace quillet::documents::test_support {

namespace fs = std::filesystem;

class TestStore {
 public:
  TestStore() {
    db_ = std::move(*core::Connection::open((root() / "app.db").string()));
    EXPECT_TRUE(db_->load_extension(db::vector_extension_path().string(), "sqlite3_vec_init").has_value());
    EXPECT_TRUE(db_->execute("PRAGMA foreign_keys = ON;").has_value());
    auto schema = memos::create_device_state_schema(*db_);
    EXPECT_TRUE(schema.has_value()) << schema.error().full_text();
    EXPECT_TRUE(create_document_store_tables(*db_).has_value());
    fs::create_directories(memo_files_root());
  }
  TestStore(const TestStore&) = delete;
  TestStore& operator=(const TestStore&) = delete;

  core::Connection& db() { return *db_; }
  const fs::path& root() const { return dir_.path(); }

  void exec(const std::string& sql) {
    auto done = db_->execute(sql);
    ASSERT_TRUE(done.has_value()) << sql << ": " << done.error().full_text();
  }

  struct Memo {
    std::string id;
    std::string content;
    std::optional<std::string> source_text = std::nullopt;
    std::optional<std::string> processed_text = std::nullopt;
    std::string created_at = "2024-05-01T10:00:00Z";
    bool fast_record = false;
    std::optional<std::string> completed_at = std::nullopt;
  };
  void memo(const Memo& m) {
    auto st = db_->prepare(
        "INSERT INTO memos (id, content, title, created_at, source_text, processed_text, is_fast_record, "
        "memo_completed_at) VALUES (?1, ?2, 'Title ' || ?1, ?3, COALESCE(?4, ''), COALESCE(?5, ''), ?6, ?7)");
    ASSERT_TRUE(st.has_value()) << st.error().full_text();
    ASSERT_TRUE(st->bind_all(m.id, m.content, m.created_at, m.source_text, m.processed_text, m.fast_record,
                             m.completed_at)
                    .has_value());
    auto stepped = st->step();
    ASSERT_TRUE(stepped.has_value()) << stepped.error().full_text();
  }

  void file_row(const std::string& id, const std::string& memo_id, const std::string& filename) {
    auto st = db_->prepare(
        "INSERT INTO memo_files (id, memo_id, filename, original_name, mime_type, created_at) "
        "VALUES (?1, ?2, ?3, 'original-' || ?3, 'image/png', '2024-05-02T08:00:00Z')");
    ASSERT_TRUE(st.has_value()) << st.error().full_text();
    ASSERT_TRUE(st->bind_all(id, memo_id, filename).has_value());
    auto stepped = st->step();
    ASSERT_TRUE(stepped.has_value()) << stepped.error().full_text();
  }

  // Writes an attachment file into the memo files folder.
  fs::path attachment(const std::string& filename, const std::string& bytes) {
    const fs::path path = memo_files_root() / filename;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

 private:
  // Dropped in reverse: the connection is closed, the variable put back, then the folder removed.
  quillet::test_support::TempDir dir_{"documents"};
  quillet::test_support::EnvGuard env_{"QUILLET_DATA_DIR", dir_.path().string()};
  std::optional<core::Connection> db_;
};

}  // namespace quillet::documents::test_support
