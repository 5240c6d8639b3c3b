// A thin RAII wrapper over SQLite.
//
// `Connection` owns one database handle, `Statement` one prepared statement, `CachedStatement` one lent from the
// connection's statement cache, `Transaction` and `Savepoint` guard a transaction or a named savepoint and roll
// it back when dropped unfinished. Failures are values: an
// `Error` whose message is SQLite's own text and whose payload is `SqliteError` with the result codes, so that
// callers recognise a busy database or a constraint by type, never by text.
//
// Values always travel as parameters (`?1`, `?2`, ...); no value is ever pasted into SQL text.
// A connection and its statements are used by one thread at a time.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/error.h"

struct sqlite3;
struct sqlite3_stmt;

namespace quillet::core {

// Payload of an error reported by SQLite: the primary result code (SQLITE_BUSY, SQLITE_CONSTRAINT, ...) and
// the extended one (SQLITE_CONSTRAINT_UNIQUE, ...).
struct SqliteError {
  int code = 0;
  int extended_code = 0;
};

// Flags of `Connection::open`; their values are SQLite's own.
enum class OpenFlags : int {
  read_only = 0x1,
  read_write = 0x2,
  create = 0x4,
  uri = 0x40,        // the name may be a "file:" URI
  no_mutex = 0x8000  // no per-connection mutex: the caller serialises every use
};
constexpr OpenFlags operator|(OpenFlags a, OpenFlags b) {
  return static_cast<OpenFlags>(static_cast<int>(a) | static_cast<int>(b));
}

enum class ColumnType { integer, real, text, blob, null };

// Asks `Statement::read` for text that must also be valid UTF-8; the value read is a std::string.
struct Utf8Text {};

namespace sqlite_detail {
template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

template <class T>
struct read_result {
  using type = T;
};
template <>
struct read_result<Utf8Text> {
  using type = std::string;
};
template <class T>
struct read_result<std::optional<T>> {
  using type = std::optional<typename read_result<T>::type>;
};
}  // namespace sqlite_detail

// What `Statement::read<T>` gives: T itself, with Utf8Text read as std::string.
template <class T>
using ReadResult = typename sqlite_detail::read_result<T>::type;

// What one step of a statement produced.
enum class Step { row, done };

class Statement {
 public:
  Statement(Statement&& other) noexcept : stmt_(std::exchange(other.stmt_, nullptr)) {}
  Statement& operator=(Statement&& other) noexcept;
  ~Statement();

  // Parameters are numbered from 1. Text is UTF-8; text and blobs are copied, so the arguments need not
  // outlive the statement. Empty text and empty blobs stay empty values, not NULL.
  Result<void> bind_null(int index);
  Result<void> bind_int64(int index, std::int64_t value);
  Result<void> bind_double(int index, double value);
  Result<void> bind_text(int index, std::string_view value);
  Result<void> bind_blob(int index, std::span<const std::byte> value);

  // Binds one value by its C++ type: nullptr or std::nullopt -> NULL, bool and integers -> integer, floating
  // point -> real, anything convertible to std::string_view -> text, bytes -> blob, std::optional<T> -> NULL
  // or its value.
  template <class T>
  Result<void> bind(int index, const T& value);

  // Binds ?1, ?2, ... to the arguments in order.
  template <class... Args>
  Result<void> bind_all(const Args&... args) {
    int index = 0;
    Result<void> result;
    auto bind_next = [&](const auto& arg) {
      result = bind(++index, arg);
      return result.has_value();
    };
    (void)(bind_next(args) && ...);  // stops at the first failure
    return result;
  }

  // The number of parameters the statement takes (the largest parameter index), and of the columns in each row
  // it returns.
  int parameter_count() const;
  int column_count() const;
  // The name of a result column as the database reports it (the alias where the SQL gives one).
  std::string column_name(int column) const;

  Result<Step> step();

  // Makes the statement ready to run again. Bindings are kept; the outcome of the last run was already
  // reported by step().
  void reset();
  // Sets every parameter back to NULL.
  void clear_bindings();

  // Readers of the current row's columns, numbered from 0. A NULL column reads as 0, 0.0, "" or no bytes.
  ColumnType column_type(int column) const;
  bool is_null(int column) const { return column_type(column) == ColumnType::null; }
  std::int64_t column_int64(int column) const;
  double column_double(int column) const;
  std::string column_text(int column) const;
  // The text of the column, or none when it is NULL.
  std::optional<std::string> column_optional_text(int column) const {
    if (is_null(column)) return std::nullopt;
    return column_text(column);
  }
  std::vector<std::byte> column_blob(int column) const;

  // The checked reader of the current row: the column's value when its stored type is the one T asks for.
  //   std::int64_t       an integer
  //   std::int32_t       an integer from -2^31 to 2^31 - 1
  //   std::string        text, as stored
  //   Utf8Text           text that is valid UTF-8, read as a std::string
  //   std::optional<T>   NULL, read as none, or what T asks for
  // Another stored type fails with the column type error, "Invalid column type <stored> at index: <column>, name:
  // <name>" (<stored> is Integer, Real, Text, Blob or Null; <name> is the column's name as the statement reports
  // it, the alias where the SQL gives one). An integer outside 32 bits fails with "Integer <value> out of range
  // at index: <column>, name: <name>", text that is not UTF-8 with "Invalid UTF-8 text at index: <column>, name:
  // <name>". These errors are the wrapper's own: they carry no SqliteError.
  template <class T>
  Result<ReadResult<T>> read(int column) const;

  // Steps to the end and calls `on_row(const Statement&)` for each row. `on_row` returns void or
  // Result<void>; its first error stops the loop and is returned.
  template <class F>
  Result<void> for_each_row(F&& on_row);

  // Steps once and returns `read(const Statement&)` of the first row, or nothing when there is no row.
  template <class F>
  auto query_one(F&& read) -> Result<std::optional<std::invoke_result_t<F&, const Statement&>>>;

 private:
  friend class Connection;
  explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
  Error error(int rc) const;
  Error column_error(int column, std::string_view what) const;
  Error column_type_error(int column) const;
  Result<std::int64_t> read_int64(int column) const;
  Result<std::int32_t> read_int32(int column) const;
  Result<std::string> read_text(int column) const;
  Result<std::string> read_utf8_text(int column) const;

  sqlite3_stmt* stmt_;
};

struct StatementCache;

// A statement lent by `Connection::prepare_cached`. Dropping it hands it back to its connection's cache, reset
// (so that it holds no lock) and with its bindings cleared; when the connection is gone by then, the statement
// is simply finalised.
class CachedStatement {
 public:
  CachedStatement(CachedStatement&& other) noexcept
      : cache_(std::move(other.cache_)),
        sql_(std::move(other.sql_)),
        statement_(std::exchange(other.statement_, std::nullopt)) {}
  CachedStatement& operator=(CachedStatement&&) = delete;
  ~CachedStatement();

  Statement& operator*() { return *statement_; }
  Statement* operator->() { return &*statement_; }

 private:
  friend class Connection;
  CachedStatement(std::weak_ptr<StatementCache> cache, std::string sql, Statement statement)
      : cache_(std::move(cache)), sql_(std::move(sql)), statement_(std::move(statement)) {}

  std::weak_ptr<StatementCache> cache_;
  std::string sql_;
  std::optional<Statement> statement_;  // empty only once moved from
};

class Connection {
 public:
  // Opens (or with `create`, creates) the database `path`; with `uri`, "file:" names are understood.
  static Result<Connection> open(const std::string& path,
                                 OpenFlags flags = OpenFlags::read_write | OpenFlags::create | OpenFlags::uri);

  Connection(Connection&& other) noexcept
      : db_(std::exchange(other.db_, nullptr)), cache_(std::move(other.cache_)) {}
  Connection& operator=(Connection&& other) noexcept;
  // Closes the handle; statements still alive keep it open until they are finalised.
  ~Connection();

  // Runs every statement of `sql` in order, discarding rows. For fixed SQL only: it takes no parameters.
  Result<void> execute(const std::string& sql);

  // Compiles the first statement of `sql`.
  Result<Statement> prepare(std::string_view sql);

  // The statement of `sql` from this connection's cache, compiled on first use. The cache is keyed by the exact
  // SQL text and keeps the kCachedStatements most recently handed back; a statement is out of the cache while
  // it is lent, so asking for the same text again meanwhile compiles a second one. For SQL that a caller runs
  // again and again; a failure to compile is returned and nothing is cached.
  Result<CachedStatement> prepare_cached(std::string_view sql);
  static constexpr std::size_t kCachedStatements = 32;
  // The number of statements the cache holds (not counting those lent out).
  std::size_t cached_statement_count() const;

  std::int64_t last_insert_rowid() const;
  // Rows changed by the most recent INSERT, UPDATE or DELETE, and by all of them since the connection opened.
  std::int64_t changes() const;
  std::int64_t total_changes() const;
  // True when no transaction is open.
  bool is_autocommit() const;

  // Loads a loadable extension through the C interface. The SQL function load_extension() stays disabled:
  // loading is switched on for this call only.
  Result<void> load_extension(const std::string& path, const std::string& entry_point);

  // How long a statement waits for a lock held by another connection before failing with SQLITE_BUSY.
  Result<void> busy_timeout(std::chrono::milliseconds timeout);

 private:
  explicit Connection(sqlite3* db) : db_(db) {}
  Error error(int rc) const;

  sqlite3* db_;
  std::shared_ptr<StatementCache> cache_;  // made on first use; shared only with the statements it lends
};

enum class BeginMode { deferred, immediate, exclusive };

// An open transaction on `db`, which must outlive the guard. Dropping it before a successful commit() rolls
// the transaction back; a failing rollback is ignored, as is the case where SQLite already ended the
// transaction itself.
class Transaction {
 public:
  static Result<Transaction> begin(Connection& db, BeginMode mode = BeginMode::deferred);

  Transaction(Transaction&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
  Transaction& operator=(Transaction&&) = delete;
  ~Transaction();

  // On failure the transaction stays open and is rolled back when the guard is dropped.
  Result<void> commit();

 private:
  explicit Transaction(Connection& db) : db_(&db) {}

  Connection* db_;  // null once committed
};

// A named savepoint on `db`, which must outlive the guard. Dropping it before release() rolls back to the
// savepoint and releases it, which undoes everything done since it was taken; failures of that are ignored.
// The name is quoted as an identifier, never run as SQL.
class Savepoint {
 public:
  static Result<Savepoint> begin(Connection& db, std::string name);

  Savepoint(Savepoint&& other) noexcept : db_(std::exchange(other.db_, nullptr)), name_(std::move(other.name_)) {}
  Savepoint& operator=(Savepoint&&) = delete;
  ~Savepoint();

  // Keeps the work done since the savepoint (it becomes part of the enclosing transaction, if any).
  Result<void> release();

 private:
  Savepoint(Connection& db, std::string name) : db_(&db), name_(std::move(name)) {}

  Connection* db_;  // null once released
  std::string name_;
};

// ---------------------------------------------------------------------------------------------------------------

template <class T>
Result<void> Statement::bind(int index, const T& value) {
  if constexpr (std::is_same_v<T, std::nullptr_t> || std::is_same_v<T, std::nullopt_t>) {
    return bind_null(index);
  } else if constexpr (sqlite_detail::is_optional<T>::value) {
    if (!value.has_value()) return bind_null(index);
    return bind(index, *value);
  } else if constexpr (std::is_same_v<T, bool>) {
    return bind_int64(index, value ? 1 : 0);
  } else if constexpr (std::is_integral_v<T>) {
    static_assert(std::is_signed_v<T> || sizeof(T) < sizeof(std::int64_t),
                  "SQLite integers are signed 64-bit: convert unsigned 64-bit values explicitly");
    return bind_int64(index, static_cast<std::int64_t>(value));
  } else if constexpr (std::is_floating_point_v<T>) {
    return bind_double(index, static_cast<double>(value));
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return bind_text(index, std::string_view(value));
  } else if constexpr (std::is_convertible_v<const T&, std::span<const std::byte>>) {
    return bind_blob(index, std::span<const std::byte>(value));
  } else {
    static_assert(!sizeof(T), "no SQLite type for this C++ type");
  }
}

template <class T>
Result<ReadResult<T>> Statement::read(int column) const {
  if constexpr (sqlite_detail::is_optional<T>::value) {
    if (is_null(column)) return ReadResult<T>();
    return read<typename T::value_type>(column);
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return read_int64(column);
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    return read_int32(column);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return read_text(column);
  } else if constexpr (std::is_same_v<T, Utf8Text>) {
    return read_utf8_text(column);
  } else {
    static_assert(!sizeof(T), "no checked reader for this C++ type");
  }
}

template <class F>
Result<void> Statement::for_each_row(F&& on_row) {
  for (;;) {
    Step step_result = QUILLET_TRY(step());
    if (step_result == Step::done) return {};
    if constexpr (std::is_void_v<std::invoke_result_t<F&, const Statement&>>) {
      on_row(std::as_const(*this));
    } else {
      QUILLET_TRY(on_row(std::as_const(*this)));
    }
  }
}

template <class F>
auto Statement::query_one(F&& read) -> Result<std::optional<std::invoke_result_t<F&, const Statement&>>> {
  Step step_result = QUILLET_TRY(step());
  if (step_result == Step::done) return std::nullopt;
  return read(std::as_const(*this));
}

}  // namespace quillet::core
