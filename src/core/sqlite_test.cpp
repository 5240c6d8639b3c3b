#include "core/sqlite.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/test_support/temp_dir.h"
#include "core/text.h"

namespace quillet::core {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace std::chrono_literals;

using quillet::test_support::TempDir;

std::vector<std::byte> bytes(std::initializer_list<int> values) {
  std::vector<std::byte> out;
  for (int v : values) out.push_back(static_cast<std::byte>(v));
  return out;
}

class SqliteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db_.execute("CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL)").has_value());
  }

  Connection open_db() {
    auto db = Connection::open(db_path_);
    EXPECT_TRUE(db.has_value()) << db.error().full_text();
    return std::move(*db);
  }

  void insert(Connection& db, std::int64_t id) {
    auto stmt = db.prepare("INSERT INTO t(id, name) VALUES (?1, ?2)");
    ASSERT_TRUE(stmt.has_value()) << stmt.error().full_text();
    ASSERT_TRUE(stmt->bind_all(id, "row " + std::to_string(id)).has_value());
    auto step = stmt->step();
    ASSERT_TRUE(step.has_value()) << step.error().full_text();
  }

  std::vector<std::int64_t> ids(Connection& db) {
    std::vector<std::int64_t> out;
    auto stmt = db.prepare("SELECT id FROM t ORDER BY id");
    EXPECT_TRUE(stmt.has_value());
    EXPECT_TRUE(stmt->for_each_row([&](const Statement& row) { out.push_back(row.column_int64(0)); }).has_value());
    return out;
  }

  TempDir dir_;
  std::string db_path_ = (dir_.path() / "test.db").string();
  Connection db_ = open_db();
};

// ---- Opening ----------------------------------------------------------------------------------------------------

TEST_F(SqliteTest, OpenFailuresCarrySqliteMessageAndCode) {
  const std::string absent = (dir_.path() / "absent.db").string();
  struct Case {
    const char* name;
    std::string path;
    OpenFlags flags;
    const char* message;
    int code;
  };
  const Case cases[] = {
      {"missing folder", (dir_.path() / "no" / "such.db").string(),
       OpenFlags::read_write | OpenFlags::create, "unable to open database file", SQLITE_CANTOPEN},
      {"read-only, file absent", absent, OpenFlags::read_only, "unable to open database file", SQLITE_CANTOPEN},
      {"URI read-only mode, file absent", "file:" + absent + "?mode=ro",
       OpenFlags::read_write | OpenFlags::create | OpenFlags::uri, "unable to open database file",
       SQLITE_CANTOPEN},
      {"URI unknown mode", "file:" + absent + "?mode=bogus",
       OpenFlags::read_write | OpenFlags::create | OpenFlags::uri, "no such access mode: bogus", SQLITE_ERROR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto db = Connection::open(c.path, c.flags);
    ASSERT_FALSE(db.has_value());
    EXPECT_EQ(db.error().message(), c.message);
    ASSERT_NE(db.error().find<SqliteError>(), nullptr);
    EXPECT_EQ(db.error().find<SqliteError>()->code, c.code);
  }
  EXPECT_FALSE(std::filesystem::exists(absent));
}

TEST_F(SqliteTest, OpensUriNames) {
  const std::string uri = "file:" + (dir_.path() / "uri.db").string() + "?mode=rwc";
  auto db = Connection::open(uri);
  ASSERT_TRUE(db.has_value()) << db.error().full_text();
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "uri.db"));
}

// ---- Binding and reading ----------------------------------------------------------------------------------------

using Value = std::variant<std::nullptr_t, std::int64_t, double, std::string, std::vector<std::byte>>;

Value read_value(const Statement& row, int column) {
  switch (row.column_type(column)) {
    case ColumnType::null:
      return nullptr;
    case ColumnType::integer:
      return row.column_int64(column);
    case ColumnType::real:
      return row.column_double(column);
    case ColumnType::text:
      return row.column_text(column);
    case ColumnType::blob:
      return row.column_blob(column);
  }
  return nullptr;
}

TEST_F(SqliteTest, EveryTypeSurvivesStorage) {
  struct Case {
    const char* name;
    Value value;
    ColumnType type;
  };
  const Case cases[] = {
      {"null", nullptr, ColumnType::null},
      {"zero", std::int64_t{0}, ColumnType::integer},
      {"smallest integer", std::numeric_limits<std::int64_t>::min(), ColumnType::integer},
      {"largest integer", std::numeric_limits<std::int64_t>::max(), ColumnType::integer},
      {"real", 0.1, ColumnType::real},
      {"large real", -1.5e300, ColumnType::real},
      {"text", std::string("h\xC3\xA9llo"), ColumnType::text},
      {"empty text", std::string(), ColumnType::text},
      {"text holding NUL", std::string("a\0b", 3), ColumnType::text},
      {"blob", bytes({1, 2, 0xff}), ColumnType::blob},
      {"empty blob", std::vector<std::byte>(), ColumnType::blob},
      {"blob of zero bytes", bytes({0, 0, 0}), ColumnType::blob},
  };
  // A column without a declared type keeps every value as it was bound.
  ASSERT_TRUE(db_.execute("CREATE TABLE v(x)").has_value());
  auto insert = std::move(*db_.prepare("INSERT INTO v(x) VALUES (?1)"));
  auto select = std::move(*db_.prepare("SELECT x FROM v WHERE rowid = ?1"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    insert.reset();
    ASSERT_TRUE(std::visit([&](const auto& v) { return insert.bind(1, v); }, c.value).has_value());
    ASSERT_EQ(insert.step().value(), Step::done);

    select.reset();
    ASSERT_TRUE(select.bind_int64(1, db_.last_insert_rowid()).has_value());
    ASSERT_EQ(select.step().value(), Step::row);
    EXPECT_EQ(select.column_type(0), c.type);
    EXPECT_EQ(select.is_null(0), c.type == ColumnType::null);
    EXPECT_EQ(read_value(select, 0), c.value);
  }
}

TEST_F(SqliteTest, BindAllMapsCppTypes) {
  auto stmt = std::move(*db_.prepare("SELECT ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8"));
  const std::optional<int> absent;
  const std::optional<std::string> present = "kept";
  const auto blob = bytes({7});
  const std::string_view no_text;  // a null data pointer, still empty text
  ASSERT_TRUE(stmt.bind_all(absent, present, true, 42u, 2.5f, "literal", blob, no_text).has_value());
  ASSERT_EQ(stmt.step().value(), Step::row);
  EXPECT_EQ(read_value(stmt, 0), Value(nullptr));
  EXPECT_EQ(read_value(stmt, 1), Value(std::string("kept")));
  EXPECT_EQ(read_value(stmt, 2), Value(std::int64_t{1}));
  EXPECT_EQ(read_value(stmt, 3), Value(std::int64_t{42}));
  EXPECT_EQ(read_value(stmt, 4), Value(2.5));
  EXPECT_EQ(read_value(stmt, 5), Value(std::string("literal")));
  EXPECT_EQ(read_value(stmt, 6), Value(blob));
  EXPECT_EQ(read_value(stmt, 7), Value(std::string()));
}

std::string shown(const std::string& value) { return "= " + value; }
std::string shown(std::int64_t value) { return "= " + std::to_string(value); }
template <class T>
std::string shown(const std::optional<T>& value) {
  return value ? shown(*value) : "none";
}

// What one checked read gave: "= <value>", "none" or the error's text.
template <class T>
std::string checked(const Statement& row, int column) {
  auto value = row.read<T>(column);
  if (!value) return value.error().full_text();
  return shown(*value);
}

// Each checked reader takes its own stored type only, and names the column (its alias) when it refuses one.
TEST_F(SqliteTest, CheckedReadersTakeTheirStoredTypeOnly) {
  auto prepared = db_.prepare(
      "SELECT 7 AS small, 2147483648 AS big, -2147483648 AS lowest, 'h\xC3\xA9' AS word, CAST(x'ff' AS TEXT) AS "
      "broken, NULL AS absent, 2.5 AS ratio, x'01' AS raw, '' AS empty, 1 + 1");
  ASSERT_TRUE(prepared.has_value()) << prepared.error().full_text();
  Statement& stmt = *prepared;
  ASSERT_EQ(stmt.step().value(), Step::row);
  struct Case {
    const char* name;
    std::string got;
    const char* expected;
  };
  const Case cases[] = {
      {"int64 of an integer", checked<std::int64_t>(stmt, 1), "= 2147483648"},
      {"int64 of text", checked<std::int64_t>(stmt, 3), "Invalid column type Text at index: 3, name: word"},
      {"int64 of NULL", checked<std::int64_t>(stmt, 5), "Invalid column type Null at index: 5, name: absent"},
      {"int64 of a real", checked<std::int64_t>(stmt, 6), "Invalid column type Real at index: 6, name: ratio"},
      {"int32 at its lower end", checked<std::int32_t>(stmt, 2), "= -2147483648"},
      {"int32 past its upper end", checked<std::int32_t>(stmt, 1),
       "Integer 2147483648 out of range at index: 1, name: big"},
      {"int32 of a blob", checked<std::int32_t>(stmt, 7), "Invalid column type Blob at index: 7, name: raw"},
      {"text", checked<std::string>(stmt, 3), "= h\xC3\xA9"},
      {"text that is not UTF-8, as stored", checked<std::string>(stmt, 4), "= \xff"},
      {"empty text", checked<std::string>(stmt, 8), "= "},
      {"text of an integer", checked<std::string>(stmt, 0), "Invalid column type Integer at index: 0, name: small"},
      {"text of an unnamed expression", checked<std::string>(stmt, 9),
       "Invalid column type Integer at index: 9, name: 1 + 1"},
      {"UTF-8 text", checked<Utf8Text>(stmt, 3), "= h\xC3\xA9"},
      {"UTF-8 text that is not", checked<Utf8Text>(stmt, 4), "Invalid UTF-8 text at index: 4, name: broken"},
      {"UTF-8 text of NULL", checked<Utf8Text>(stmt, 5), "Invalid column type Null at index: 5, name: absent"},
      {"optional text of NULL", checked<std::optional<std::string>>(stmt, 5), "none"},
      {"optional text of text", checked<std::optional<std::string>>(stmt, 8), "= "},
      {"optional text of a blob", checked<std::optional<std::string>>(stmt, 7),
       "Invalid column type Blob at index: 7, name: raw"},
      {"optional UTF-8 text that is not", checked<std::optional<Utf8Text>>(stmt, 4),
       "Invalid UTF-8 text at index: 4, name: broken"},
      {"optional int32 of NULL", checked<std::optional<std::int32_t>>(stmt, 5), "none"},
      {"optional int32 out of range", checked<std::optional<std::int32_t>>(stmt, 1),
       "Integer 2147483648 out of range at index: 1, name: big"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.expected);
  }
}

TEST_F(SqliteTest, StatementRunsAgainAfterReset) {
  auto stmt = std::move(*db_.prepare("INSERT INTO t(id, name) VALUES (?1, ?2)"));
  for (std::int64_t id : {5, 6, 7}) {
    stmt.reset();
    ASSERT_TRUE(stmt.bind_all(id, concat({"n", std::to_string(id)})).has_value());
    ASSERT_EQ(stmt.step().value(), Step::done);
    EXPECT_EQ(db_.last_insert_rowid(), id);
    EXPECT_EQ(db_.changes(), 1);
  }
  ASSERT_TRUE(db_.execute("DELETE FROM t WHERE id >= 6").has_value());
  EXPECT_EQ(db_.changes(), 2);
  EXPECT_EQ(db_.total_changes(), 5);

  auto find = std::move(*db_.prepare("SELECT name FROM t WHERE id = ?1"));
  auto name = [](const Statement& row) { return row.column_text(0); };
  ASSERT_TRUE(find.bind_all(5).has_value());
  EXPECT_EQ(find.query_one(name).value(), std::optional<std::string>("n5"));
  find.reset();
  ASSERT_TRUE(find.bind_all(6).has_value());
  EXPECT_EQ(find.query_one(name).value(), std::nullopt);
}

TEST_F(SqliteTest, ForEachRowStopsAtTheFirstError) {
  for (std::int64_t id : {1, 2, 3}) insert(db_, id);
  auto stmt = std::move(*db_.prepare("SELECT id FROM t ORDER BY id"));
  std::vector<std::int64_t> seen;
  auto r = stmt.for_each_row([&](const Statement& row) -> Result<void> {
    seen.push_back(row.column_int64(0));
    if (seen.size() == 2) return fail("enough");
    return {};
  });
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), "enough");
  EXPECT_THAT(seen, ElementsAre(1, 2));
}

// ---- Statement cache ----------------------------------------------------------------------------------------------

TEST_F(SqliteTest, CachedStatementComesBackResetAndUnbound) {
  for (std::int64_t id : {1, 2, 3}) insert(db_, id);
  const std::string sql = "SELECT id FROM t WHERE id >= ?1 ORDER BY id";
  {
    auto st = db_.prepare_cached(sql);
    ASSERT_TRUE(st.has_value()) << st.error().full_text();
    ASSERT_TRUE((*st)->bind_all(2).has_value());
    ASSERT_EQ((*st)->step().value(), Step::row);  // left in the middle of its rows, holding a read lock
    EXPECT_EQ(db_.cached_statement_count(), 0u);
  }
  EXPECT_EQ(db_.cached_statement_count(), 1u);

  // The read lock is gone: another connection can write (in rollback-journal mode a reader blocks a commit).
  Connection other = open_db();
  ASSERT_TRUE(other.busy_timeout(0ms).has_value());
  insert(other, 4);

  auto again = std::move(*db_.prepare_cached(sql));
  EXPECT_EQ(db_.cached_statement_count(), 0u);  // the same statement, lent again
  EXPECT_EQ(again->step().value(), Step::done);  // ?1 is NULL again: no row passes "id >= NULL"
  again->reset();
  ASSERT_TRUE(again->bind_all(3).has_value());
  std::vector<std::int64_t> seen;
  ASSERT_TRUE(again->for_each_row([&](const Statement& row) { seen.push_back(row.column_int64(0)); }).has_value());
  EXPECT_THAT(seen, ElementsAre(3, 4));
}

TEST_F(SqliteTest, CachedStatementsOfOneTextLentTwiceAreSeparate) {
  for (std::int64_t id : {1, 2}) insert(db_, id);
  const std::string sql = "SELECT name FROM t WHERE id = ?1";
  auto name = [](const Statement& row) { return row.column_text(0); };
  {
    auto a = std::move(*db_.prepare_cached(sql));
    auto b = std::move(*db_.prepare_cached(sql));
    ASSERT_TRUE(a->bind_all(1).has_value());
    ASSERT_TRUE(b->bind_all(2).has_value());
    EXPECT_EQ(a->query_one(name).value(), std::optional<std::string>("row 1"));
    EXPECT_EQ(b->query_one(name).value(), std::optional<std::string>("row 2"));
  }
  EXPECT_EQ(db_.cached_statement_count(), 1u);

  auto failed = db_.prepare_cached("SELECT * FROM missing");
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(), "no such table: missing");
  EXPECT_EQ(db_.cached_statement_count(), 1u);
}

TEST_F(SqliteTest, StatementCacheKeepsTheMostRecentlyUsed) {
  auto text = [](std::size_t i) { return "SELECT " + std::to_string(i); };
  const std::size_t capacity = Connection::kCachedStatements;
  for (std::size_t i = 0; i <= capacity; ++i) ASSERT_TRUE(db_.prepare_cached(text(i)).has_value());
  EXPECT_EQ(db_.cached_statement_count(), capacity);
  {
    auto evicted = db_.prepare_cached(text(0));  // compiled anew: the cache still holds as many
    EXPECT_EQ(db_.cached_statement_count(), capacity);
  }
  {
    auto kept = db_.prepare_cached(text(capacity));
    EXPECT_EQ(db_.cached_statement_count(), capacity - 1);
  }
}

TEST_F(SqliteTest, CachedStatementFollowsAMovedConnectionAndOutlivesAClosedOne) {
  Connection first = open_db();
  auto lent = std::move(*first.prepare_cached("SELECT count(*) FROM t"));
  Connection second = std::move(first);
  { auto handed_back = std::move(lent); }
  EXPECT_EQ(second.cached_statement_count(), 1u);

  auto last = std::move(*second.prepare_cached("SELECT count(*) FROM t"));
  { Connection closed = std::move(second); }
  EXPECT_EQ(last->step().value(), Step::row);  // the handle stays open until its last statement is finalised
  EXPECT_EQ(last->column_int64(0), 0);
}

// ---- Errors -----------------------------------------------------------------------------------------------------

// Runs `sql` through prepare and step, the path that every parameterised statement takes.
Result<void> prepare_and_step(Connection& db, const std::string& sql) {
  auto stmt = QUILLET_TRY(db.prepare(sql));
  QUILLET_TRY(stmt.step());
  return {};
}

TEST_F(SqliteTest, ErrorsCarryTextAndExtendedCode) {
  insert(db_, 1);
  struct Case {
    const char* sql;
    const char* message;
    int code;
    int extended_code;
  };
  const Case cases[] = {
      {"SELEC 1", "near \"SELEC\": syntax error", SQLITE_ERROR, SQLITE_ERROR},
      {"SELECT * FROM nowhere", "no such table: nowhere", SQLITE_ERROR, SQLITE_ERROR},
      {"INSERT INTO t(id, name) VALUES (1, 'x')", "UNIQUE constraint failed: t.id", SQLITE_CONSTRAINT,
       SQLITE_CONSTRAINT_PRIMARYKEY},
      {"INSERT INTO t(id, name) VALUES (2, 'row 1')", "UNIQUE constraint failed: t.name", SQLITE_CONSTRAINT,
       SQLITE_CONSTRAINT_UNIQUE},
      {"INSERT INTO t(id, name) VALUES (3, NULL)", "NOT NULL constraint failed: t.name", SQLITE_CONSTRAINT,
       SQLITE_CONSTRAINT_NOTNULL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    for (auto r : {db_.execute(c.sql), prepare_and_step(db_, c.sql)}) {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error().message(), c.message);
      const auto* payload = r.error().find<SqliteError>();
      ASSERT_NE(payload, nullptr);
      EXPECT_EQ(payload->code, c.code);
      EXPECT_EQ(payload->extended_code, c.extended_code);
    }
  }
}

TEST_F(SqliteTest, BindingErrorsAndEmptySql) {
  auto stmt = std::move(*db_.prepare("SELECT ?1"));
  auto r = stmt.bind_int64(2, 0);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), "column index out of range");
  EXPECT_EQ(r.error().find<SqliteError>()->code, SQLITE_RANGE);

  // Binding stops at the first failure: ?2 does not exist.
  EXPECT_FALSE(stmt.bind_all(1, 2).has_value());

  EXPECT_EQ(stmt.parameter_count(), 1);
  EXPECT_EQ(std::move(*db_.prepare("SELECT ?3, ?1")).parameter_count(), 3);
  EXPECT_EQ(std::move(*db_.prepare("SELECT 1")).parameter_count(), 0);
  EXPECT_EQ(std::move(*db_.prepare("SELECT ?3, ?1")).column_count(), 2);
  Statement named = std::move(*db_.prepare("SELECT 1 AS a, 2 AS \"b c\""));
  EXPECT_EQ(named.column_name(0), "a");
  EXPECT_EQ(named.column_name(1), "b c");

  auto empty = db_.prepare("  -- nothing here\n");
  ASSERT_FALSE(empty.has_value());
  EXPECT_EQ(empty.error().message(), "The SQL text holds no statement");
}

// ---- Transactions and savepoints --------------------------------------------------------------------------------

TEST_F(SqliteTest, DroppedTransactionRollsBack) {
  {
    auto tx = Transaction::begin(db_);
    ASSERT_TRUE(tx.has_value());
    EXPECT_FALSE(db_.is_autocommit());
    insert(db_, 1);
  }
  EXPECT_TRUE(db_.is_autocommit());
  EXPECT_TRUE(ids(db_).empty());
}

TEST_F(SqliteTest, CommittedTransactionPersists) {
  auto tx = std::move(*Transaction::begin(db_));
  insert(db_, 1);
  ASSERT_TRUE(tx.commit().has_value());
  EXPECT_TRUE(db_.is_autocommit());
  Connection other = open_db();
  EXPECT_THAT(ids(other), ElementsAre(1));

  auto again = tx.commit();
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error().message(), "The transaction is already finished");
}

TEST_F(SqliteTest, FailedCommitLeavesTheTransactionToTheGuard) {
  ASSERT_TRUE(db_.execute("PRAGMA foreign_keys = ON;"
                          "CREATE TABLE child(parent INTEGER REFERENCES t(id) DEFERRABLE INITIALLY DEFERRED)")
                  .has_value());
  {
    auto tx = std::move(*Transaction::begin(db_));
    ASSERT_TRUE(db_.execute("INSERT INTO child(parent) VALUES (99)").has_value());
    auto r = tx.commit();
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), "FOREIGN KEY constraint failed");
    EXPECT_EQ(r.error().find<SqliteError>()->extended_code, SQLITE_CONSTRAINT_FOREIGNKEY);
    EXPECT_FALSE(db_.is_autocommit());
  }
  EXPECT_TRUE(db_.is_autocommit());
  auto count = std::move(*db_.prepare("SELECT count(*) FROM child"));
  EXPECT_EQ(count.query_one([](const Statement& row) { return row.column_int64(0); }).value(), 0);
}

TEST_F(SqliteTest, FailedBeginLeavesTheOuterTransactionAlone) {
  auto outer = std::move(*Transaction::begin(db_));
  insert(db_, 1);
  auto inner = Transaction::begin(db_, BeginMode::immediate);
  ASSERT_FALSE(inner.has_value());
  EXPECT_EQ(inner.error().message(), "cannot start a transaction within a transaction");
  EXPECT_FALSE(db_.is_autocommit());
  ASSERT_TRUE(outer.commit().has_value());
  EXPECT_THAT(ids(db_), ElementsAre(1));
}

TEST_F(SqliteTest, BeginModesTakeTheirLocks) {
  struct Case {
    BeginMode mode;
    const char* name;
    bool other_can_write;
    bool other_can_read;
  };
  const Case cases[] = {
      {BeginMode::deferred, "deferred", true, true},
      {BeginMode::immediate, "immediate", false, true},
      {BeginMode::exclusive, "exclusive", false, false},
  };
  Connection other = open_db();
  ASSERT_TRUE(other.busy_timeout(0ms).has_value());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto tx = Transaction::begin(db_, c.mode);
    ASSERT_TRUE(tx.has_value()) << tx.error().full_text();
    {
      auto write = Transaction::begin(other, BeginMode::immediate);
      EXPECT_EQ(write.has_value(), c.other_can_write);
      if (!write.has_value()) {
        EXPECT_EQ(write.error().message(), "database is locked");
        EXPECT_EQ(write.error().find<SqliteError>()->code, SQLITE_BUSY);
      }
    }
    auto read = prepare_and_step(other, "SELECT count(*) FROM t");
    EXPECT_EQ(read.has_value(), c.other_can_read);
    if (!read.has_value()) {
      EXPECT_EQ(read.error().find<SqliteError>()->code, SQLITE_BUSY);
    }
  }
}

TEST_F(SqliteTest, SavepointInsideTransaction) {
  auto tx = std::move(*Transaction::begin(db_));
  insert(db_, 1);
  {
    auto sp = Savepoint::begin(db_, "validate_documents");
    ASSERT_TRUE(sp.has_value());
    insert(db_, 2);
  }
  EXPECT_FALSE(db_.is_autocommit()) << "dropping the savepoint must not end the transaction";
  EXPECT_THAT(ids(db_), ElementsAre(1));
  {
    auto sp = std::move(*Savepoint::begin(db_, "keep"));
    insert(db_, 3);
    ASSERT_TRUE(sp.release().has_value());
    EXPECT_FALSE(sp.release().has_value());
  }
  ASSERT_TRUE(tx.commit().has_value());
  EXPECT_THAT(ids(db_), ElementsAre(1, 3));
}

TEST_F(SqliteTest, SavepointOutsideTransactionEndsWhatItStarted) {
  {
    // The name is quoted, never run as SQL.
    auto sp = Savepoint::begin(db_, "say \"hi\"; DROP TABLE t");
    ASSERT_TRUE(sp.has_value()) << sp.error().full_text();
    EXPECT_FALSE(db_.is_autocommit());
    insert(db_, 1);
  }
  EXPECT_TRUE(db_.is_autocommit());
  EXPECT_TRUE(ids(db_).empty());
}

// ---- Extensions -------------------------------------------------------------------------------------------------

TEST_F(SqliteTest, VectorExtensionFindsNearestNeighbours) {
  ASSERT_TRUE(db_.load_extension(QUILLET_VEC0_PATH, "sqlite3_vec_init").has_value());
  ASSERT_TRUE(db_.execute("CREATE VIRTUAL TABLE items USING vec0(id INTEGER PRIMARY KEY, embedding float[4])")
                  .has_value());
  const std::vector<std::pair<std::int64_t, std::array<float, 4>>> items = {
      {1, {1, 0, 0, 0}}, {2, {0, 1, 0, 0}}, {3, {0.9f, 0.1f, 0, 0}}, {4, {-1, 0, 0, 0}}, {5, {0.5f, 0.5f, 0, 0}},
  };
  auto insert_item = std::move(*db_.prepare("INSERT INTO items(id, embedding) VALUES (?1, ?2)"));
  for (const auto& [id, vector] : items) {
    insert_item.reset();
    ASSERT_TRUE(insert_item.bind_all(id, std::as_bytes(std::span(vector))).has_value());
    auto step = insert_item.step();
    ASSERT_TRUE(step.has_value()) << step.error().full_text();
  }

  const std::array<float, 4> query = {1, 0, 0, 0};
  auto knn = std::move(*db_.prepare(
      "SELECT id, distance FROM items WHERE embedding MATCH ?1 AND k = ?2 ORDER BY distance"));
  ASSERT_TRUE(knn.bind_all(std::as_bytes(std::span(query)), 3).has_value());
  std::vector<std::int64_t> found;
  std::vector<double> distances;
  auto r = knn.for_each_row([&](const Statement& row) {
    found.push_back(row.column_int64(0));
    distances.push_back(row.column_double(1));
  });
  ASSERT_TRUE(r.has_value()) << r.error().full_text();
  EXPECT_THAT(found, ElementsAre(1, 3, 5));
  EXPECT_NEAR(distances[0], 0.0, 1e-6);
}

TEST_F(SqliteTest, ExtensionLoadingStaysOutOfSql) {
  ASSERT_TRUE(db_.load_extension(QUILLET_VEC0_PATH, "sqlite3_vec_init").has_value());
  auto stmt = std::move(*db_.prepare("SELECT load_extension(?1, ?2)"));
  ASSERT_TRUE(stmt.bind_all(QUILLET_VEC0_PATH, "sqlite3_vec_init").has_value());
  auto r = stmt.step();
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), "not authorized");
}

TEST_F(SqliteTest, MissingExtensionIsAnError) {
  const std::string missing = (dir_.path() / "missing.so").string();
  auto r = db_.load_extension(missing, "sqlite3_vec_init");
  ASSERT_FALSE(r.has_value());
  EXPECT_THAT(r.error().message(), HasSubstr(missing));
  EXPECT_EQ(r.error().find<SqliteError>()->code, SQLITE_ERROR);
}

}  // namespace
}  // namespace quillet::core
