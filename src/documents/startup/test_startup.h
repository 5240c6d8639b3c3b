// Test support for the store's start: a data folder of the test's own (QUILLET_DATA_DIR points at it), databases
// of the earlier layout written with small SQL before the application opens them, and the application database
// opened there as the application opens it.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/sqlite.h"
#include "core/test_support/env_guard.h"
#include "core/test_support/temp_dir.h"
#include "db/db.h"
#include "documents/store/files.h"
#include "memos/migrations/driver.h"
#include "memos/migrations/schema.h"

namespace quillet::documents::test_support {

namespace fs = std::filesystem;

// The earlier layout at its last version: the memo tables permanent in the main schema, the device tables tied
// to them by foreign keys, and the schema version table.
inline void create_earlier_layout(core::Connection& c) {
  ASSERT_TRUE(c.execute("CREATE TABLE schema_version(version INTEGER PRIMARY KEY); INSERT INTO schema_version "
                        "VALUES(39);")
                  .has_value());
  auto made = memos::ensure_legacy_schema(c);
  ASSERT_TRUE(made.has_value()) << made.error().full_text();
}

inline core::Connection open_plain(const fs::path& file) {
  auto c = core::Connection::open(file.string());
  EXPECT_TRUE(c.has_value());
  EXPECT_TRUE(c->load_extension(db::vector_extension_path().string(), "sqlite3_vec_init").has_value());
  return std::move(*c);
}

inline void exec_sql(core::Connection& c, const std::string& sql) {
  auto done = c.execute(sql);
  ASSERT_TRUE(done.has_value()) << sql << ": " << done.error().full_text();
}

// The single value of a query, as text ("" for NULL or no row).
inline std::string query_text(core::Connection& c, const std::string& sql) {
  auto st = c.prepare(sql);
  EXPECT_TRUE(st.has_value()) << sql << ": " << (st ? "" : st.error().full_text());
  if (!st) return {};
  auto row = st->query_one([](const core::Statement& r) { return r.column_optional_text(0).value_or(""); });
  EXPECT_TRUE(row.has_value()) << sql;
  return row && *row ? **row : std::string();
}

inline std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A data folder with the application database opened in it (on first use).
class StartupFolder {
 public:
  StartupFolder() { fs::create_directories(memo_files_root()); }
  StartupFolder(const StartupFolder&) = delete;
  StartupFolder& operator=(const StartupFolder&) = delete;
  ~StartupFolder() { (void)database_->close(); }

  const fs::path& root() const { return dir_.path(); }
  fs::path store() const { return dir_.path() / "document-store"; }
  fs::path app_db() const { return dir_.path() / "app.db"; }

  // Writes an earlier-layout database before the application opens it; `rows` runs after the layout exists.
  void write_earlier_layout(const std::string& rows = {}) {
    core::Connection c = open_plain(app_db());
    create_earlier_layout(c);
    if (!rows.empty()) exec_sql(c, rows);
  }

  db::AppDatabase& database() {
    if (!database_->is_open()) {
      auto opened = database_->init(root(), static_cast<db::SchemaBootstrap>(&memos::bootstrap_schema));
      EXPECT_TRUE(opened.has_value()) << opened.error().full_text();
    }
    return *database_;
  }

  // Closes the database as a stop of the application does; the next database() opens it as a new process would.
  void restart() {
    (void)database_->close();
    database_.emplace();
  }

  template <class F>
  auto with(F&& fn) {
    return database().with_connection(std::forward<F>(fn));
  }

  // The single value of a query on the application database, as query_text gives it.
  std::string text(const std::string& sql) {
    std::string out;
    (void)with([&](core::Connection& c) -> core::Result<void> {
      out = query_text(c, sql);
      return {};
    });
    return out;
  }

 private:
  quillet::test_support::TempDir dir_{"startup"};
  quillet::test_support::EnvGuard env_{"QUILLET_DATA_DIR", dir_.path().string()};
  std::optional<db::AppDatabase> database_{std::in_place};
};

}  // namespace quillet::documents::test_support
