// Test support for the memo database and its schema migrations: temporary folders, connections opened the way the
// application opens them, databases built from SQL in the test, old layouts by version, and small query helpers.
#pragma once


#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/sqlite.h"
#include "core/test_support/temp_dir.h"
#include "db/db.h"
#include "memos/migrations/services.h"

namespace quillet::memos_testing {

namespace fs = std::filesystem;
using core::Connection;
using core::Statement;

// A temporary folder with the place of the database file in it.
class TempDir : public quillet::test_support::TempDir {
 public:
  TempDir() : quillet::test_support::TempDir("memos") {}
  fs::path db() const { return path() / "app.db"; }
};

#define QT_OK(expr)                                                              \
  do {                                                                           \
    auto quillet_test_result_ = (expr);                                          \
    ASSERT_TRUE(quillet_test_result_.has_value()) << quillet_test_result_.error().full_text(); \
  } while (0)

// A connection with the application's settings: the vector module, write-ahead log, foreign keys on.
inline Connection open_app_connection(const fs::path& path) {
  auto opened = Connection::open(path.string());
  EXPECT_TRUE(opened.has_value()) << opened.error().full_text();
  Connection c = std::move(*opened);
  EXPECT_TRUE(c.load_extension(db::vector_extension_path().string(), "sqlite3_vec_init").has_value());
  EXPECT_TRUE(c.execute("PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON; PRAGMA busy_timeout = 5000;").has_value());
  return c;
}

// Writes a database from SQL text and closes it.
inline void build_database(const fs::path& path, const std::string& sql) {
  Connection c = open_app_connection(path);
  auto made = c.execute(sql);
  ASSERT_TRUE(made.has_value()) << made.error().full_text();
}

// A database built from SQL text in a temporary folder of its own, then opened the way the application opens it.
struct BuiltDatabase {
  TempDir dir;
  Connection c;
  explicit BuiltDatabase(const std::string& sql)
      : c((build_database(dir.db(), sql), open_app_connection(dir.db()))) {}
};

inline std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every row of `sql`, its columns joined by "|" (NULL written as "NULL").
inline std::vector<std::string> rows(Connection& c, const std::string& sql) {
  std::vector<std::string> out;
  auto st = c.prepare(sql);
  EXPECT_TRUE(st.has_value()) << sql << ": " << st.error().full_text();
  if (!st) return out;
  const int columns = st->column_count();
  auto done = st->for_each_row([&](const Statement& row) {
    std::string line;
    for (int i = 0; i < columns; ++i) {
      if (i > 0) line += '|';
      line += row.is_null(i) ? std::string("NULL") : row.column_text(i);
    }
    out.push_back(std::move(line));
  });
  EXPECT_TRUE(done.has_value()) << sql << ": " << done.error().full_text();
  return out;
}

// The single value of `sql` ("" when there is no row).
inline std::string value(Connection& c, const std::string& sql) {
  auto all = rows(c, sql);
  return all.empty() ? std::string() : all.front();
}

inline bool has_table(Connection& c, const std::string& name, const std::string& schema = "main") {
  return value(c, "SELECT COUNT(*) FROM " + schema + ".sqlite_master WHERE type = 'table' AND name = '" + name + "'") ==
         "1";
}

// The column names of a table, in order.
inline std::vector<std::string> columns(Connection& c, const std::string& table) {
  return rows(c, "SELECT name FROM pragma_table_info('" + table + "')");
}

inline bool has_column(Connection& c, const std::string& table, const std::string& column) {
  auto names = columns(c, table);
  return std::find(names.begin(), names.end(), column) != names.end();
}

inline std::string stored_version(Connection& c) { return value(c, "SELECT MAX(version) FROM schema_version"); }

// The full-text index is sound and holds exactly what the memos table holds, as its triggers keep it.
inline void expect_search_index_in_step(Connection& c) {
  for (const char* check : {"INSERT INTO memos_fts(memos_fts) VALUES('integrity-check')",
                            "INSERT INTO memos_fts(memos_fts, rank) VALUES('integrity-check', 1)"}) {
    auto checked = c.execute(check);
    EXPECT_TRUE(checked.has_value()) << check << ": " << checked.error().full_text();
  }
}

// The layout of a legacy database at `version` (14 to 39), with that version recorded. Tables and columns
// appear and disappear at the versions at which the migration steps add and remove them.
std::string old_layout_sql(int version);

// Services for tests: the real text-layer rule and an agent context format that knows no current context.
memos::MigrationServices test_services();

// Runs `fn` and returns what it printed on standard output.
template <class F>
std::string printed_by(F&& fn) {
  ::testing::internal::CaptureStdout();
  fn();
  return ::testing::internal::GetCapturedStdout();
}

}  // namespace quillet::memos_testing
