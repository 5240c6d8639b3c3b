#include "core/sqlite.h"

#include <algorithm>
#include <climits>
#include <deque>

#include <fmt/format.h>
#include <sqlite3.h>

#include "core/text.h"

namespace quillet::core {

static_assert(static_cast<int>(OpenFlags::read_only) == SQLITE_OPEN_READONLY);
static_assert(static_cast<int>(OpenFlags::read_write) == SQLITE_OPEN_READWRITE);
static_assert(static_cast<int>(OpenFlags::create) == SQLITE_OPEN_CREATE);
static_assert(static_cast<int>(OpenFlags::uri) == SQLITE_OPEN_URI);
static_assert(static_cast<int>(OpenFlags::no_mutex) == SQLITE_OPEN_NOMUTEX);

namespace {

Error error_from_code(int rc) { return Error(sqlite3_errstr(rc), SqliteError{rc & 0xff, rc}); }

// The error for result code `rc` of a call on `db`. The connection's message describes the last failure on
// it; it is used when it belongs to `rc`, and SQLite's generic text for the code otherwise.
Error connection_error(sqlite3* db, int rc) {
  const int extended = sqlite3_extended_errcode(db);
  if ((extended & 0xff) != (rc & 0xff)) return error_from_code(rc);
  return Error(sqlite3_errmsg(db), SqliteError{extended & 0xff, extended});
}

const char* begin_statement(BeginMode mode) {
  switch (mode) {
    case BeginMode::deferred:
      return "BEGIN DEFERRED";
    case BeginMode::immediate:
      return "BEGIN IMMEDIATE";
    case BeginMode::exclusive:
      return "BEGIN EXCLUSIVE";
  }
  return "BEGIN DEFERRED";
}

// `name` as an SQL identifier: in double quotes, inner double quotes doubled.
std::string quote_identifier(std::string_view name) {
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

// Runs a statement that returns no rows through the connection's statement cache: transactions and savepoints
// are begun and ended often, and compiling their few statements each time costs more than running them.
Result<void> run_cached(Connection& db, std::string_view sql) {
  auto st = QUILLET_TRY(db.prepare_cached(sql));
  QUILLET_TRY(st->step());
  return {};
}

}  // namespace

// ---- Statement ------------------------------------------------------------------------------------------------

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(stmt_);
    stmt_ = std::exchange(other.stmt_, nullptr);
  }
  return *this;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Error Statement::error(int rc) const { return connection_error(sqlite3_db_handle(stmt_), rc); }

Result<void> Statement::bind_null(int index) {
  const int rc = sqlite3_bind_null(stmt_, index);
  if (rc != SQLITE_OK) return fail(error(rc));
  return {};
}

Result<void> Statement::bind_int64(int index, std::int64_t value) {
  const int rc = sqlite3_bind_int64(stmt_, index, value);
  if (rc != SQLITE_OK) return fail(error(rc));
  return {};
}

Result<void> Statement::bind_double(int index, double value) {
  const int rc = sqlite3_bind_double(stmt_, index, value);
  if (rc != SQLITE_OK) return fail(error(rc));
  return {};
}

Result<void> Statement::bind_text(int index, std::string_view value) {
  // A null pointer would bind NULL; empty text must stay text.
  const char* data = value.empty() ? "" : value.data();
  const int rc = sqlite3_bind_text64(stmt_, index, data, value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (rc != SQLITE_OK) return fail(error(rc));
  return {};
}

Result<void> Statement::bind_blob(int index, std::span<const std::byte> value) {
  // sqlite3_bind_blob with a null pointer binds NULL; an empty blob is bound as a zero-length zeroblob.
  const int rc = value.empty()
                     ? sqlite3_bind_zeroblob(stmt_, index, 0)
                     : sqlite3_bind_blob64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) return fail(error(rc));
  return {};
}

Result<Step> Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return Step::row;
  if (rc == SQLITE_DONE) return Step::done;
  return fail(error(rc));
}

void Statement::reset() { sqlite3_reset(stmt_); }

void Statement::clear_bindings() { sqlite3_clear_bindings(stmt_); }

int Statement::parameter_count() const { return sqlite3_bind_parameter_count(stmt_); }

int Statement::column_count() const { return sqlite3_column_count(stmt_); }

std::string Statement::column_name(int column) const {
  const char* name = sqlite3_column_name(stmt_, column);
  return name == nullptr ? std::string() : std::string(name);
}

ColumnType Statement::column_type(int column) const {
  switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
      return ColumnType::integer;
    case SQLITE_FLOAT:
      return ColumnType::real;
    case SQLITE_TEXT:
      return ColumnType::text;
    case SQLITE_BLOB:
      return ColumnType::blob;
    default:
      return ColumnType::null;
  }
}

std::int64_t Statement::column_int64(int column) const { return sqlite3_column_int64(stmt_, column); }

double Statement::column_double(int column) const { return sqlite3_column_double(stmt_, column); }

std::string Statement::column_text(int column) const {
  // The size is asked for after the text so that it counts the UTF-8 form.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  if (text == nullptr) return {};
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::vector<std::byte> Statement::column_blob(int column) const {
  const auto* data = static_cast<const std::byte*>(sqlite3_column_blob(stmt_, column));
  if (data == nullptr) return {};  // NULL or a zero-length blob
  return std::vector<std::byte>(data, data + sqlite3_column_bytes(stmt_, column));
}

// ---- Checked column readers -------------------------------------------------------------------------------------

Error Statement::column_error(int column, std::string_view what) const {
  return Error(fmt::format("{} at index: {}, name: {}", what, column, column_name(column)));
}

Error Statement::column_type_error(int column) const {
  std::string_view stored = "Null";
  switch (column_type(column)) {
    case ColumnType::integer:
      stored = "Integer";
      break;
    case ColumnType::real:
      stored = "Real";
      break;
    case ColumnType::text:
      stored = "Text";
      break;
    case ColumnType::blob:
      stored = "Blob";
      break;
    case ColumnType::null:
      break;
  }
  return column_error(column, fmt::format("Invalid column type {}", stored));
}

Result<std::int64_t> Statement::read_int64(int column) const {
  if (column_type(column) != ColumnType::integer) return fail(column_type_error(column));
  return column_int64(column);
}

Result<std::int32_t> Statement::read_int32(int column) const {
  const std::int64_t value = QUILLET_TRY(read_int64(column));
  if (value < INT32_MIN || value > INT32_MAX)
    return fail(column_error(column, fmt::format("Integer {} out of range", value)));
  return static_cast<std::int32_t>(value);
}

Result<std::string> Statement::read_text(int column) const {
  if (column_type(column) != ColumnType::text) return fail(column_type_error(column));
  return column_text(column);
}

Result<std::string> Statement::read_utf8_text(int column) const {
  std::string value = QUILLET_TRY(read_text(column));
  if (!is_valid_utf8(value)) return fail(column_error(column, "Invalid UTF-8 text"));
  return value;
}

// ---- Statement cache ------------------------------------------------------------------------------------------

// The idle statements of one connection, least recently handed back first.
struct StatementCache {
  struct Entry {
    std::string sql;
    Statement statement;
  };
  std::deque<Entry> entries;

  std::optional<Statement> take(std::string_view sql) {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
      if (it->sql == sql) {
        Statement statement = std::move(it->statement);
        entries.erase(std::next(it).base());
        return statement;
      }
    }
    return std::nullopt;
  }

  void give_back(std::string sql, Statement statement) {
    // A second statement of the same text (lent while the first was out) is not kept twice.
    for (const Entry& entry : entries) {
      if (entry.sql == sql) return;
    }
    entries.push_back(Entry{std::move(sql), std::move(statement)});
    if (entries.size() > Connection::kCachedStatements) entries.pop_front();
  }
};

CachedStatement::~CachedStatement() {
  if (!statement_) return;
  statement_->reset();
  statement_->clear_bindings();
  if (auto cache = cache_.lock()) cache->give_back(std::move(sql_), std::move(*statement_));
}

// ---- Connection -----------------------------------------------------------------------------------------------

Result<Connection> Connection::open(const std::string& path, OpenFlags flags) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, static_cast<int>(flags), nullptr);
  if (rc != SQLITE_OK) {
    // Except when memory ran out, SQLite returns a handle even on failure; it holds the message.
    Error e = db != nullptr ? connection_error(db, rc) : error_from_code(rc);
    sqlite3_close(db);
    return fail(std::move(e));
  }
  return Connection(db);
}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    cache_.reset();
    sqlite3_close_v2(db_);
    db_ = std::exchange(other.db_, nullptr);
    cache_ = std::move(other.cache_);
  }
  return *this;
}

Connection::~Connection() {
  cache_.reset();  // its statements are finalised before the handle closes
  sqlite3_close_v2(db_);
}

Error Connection::error(int rc) const { return connection_error(db_, rc); }

Result<void> Connection::execute(const std::string& sql) {
  const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(error(rc));
  return {};
}

Result<Statement> Connection::prepare(std::string_view sql) {
  if (sql.size() > INT_MAX) return fail(error_from_code(SQLITE_TOOBIG));
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) return fail(error(rc));
  if (stmt == nullptr) return fail("The SQL text holds no statement");
  return Statement(stmt);
}

Result<CachedStatement> Connection::prepare_cached(std::string_view sql) {
  if (!cache_) cache_ = std::make_shared<StatementCache>();
  if (std::optional<Statement> idle = cache_->take(sql))
    return CachedStatement(cache_, std::string(sql), std::move(*idle));
  Statement statement = QUILLET_TRY(prepare(sql));
  return CachedStatement(cache_, std::string(sql), std::move(statement));
}

std::size_t Connection::cached_statement_count() const { return cache_ ? cache_->entries.size() : 0; }

std::int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }

std::int64_t Connection::changes() const { return sqlite3_changes64(db_); }

std::int64_t Connection::total_changes() const { return sqlite3_total_changes64(db_); }

bool Connection::is_autocommit() const { return sqlite3_get_autocommit(db_) != 0; }

Result<void> Connection::load_extension(const std::string& path, const std::string& entry_point) {
  int rc = sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 1, nullptr);
  if (rc != SQLITE_OK) return fail(error(rc));
  char* message = nullptr;
  rc = sqlite3_load_extension(db_, path.c_str(), entry_point.empty() ? nullptr : entry_point.c_str(), &message);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  if (rc != SQLITE_OK) {
    Error e = message != nullptr ? Error(message, SqliteError{rc & 0xff, rc}) : error_from_code(rc);
    sqlite3_free(message);
    return fail(std::move(e));
  }
  return {};
}

Result<void> Connection::busy_timeout(std::chrono::milliseconds timeout) {
  const auto ms = std::min<std::chrono::milliseconds::rep>(timeout.count(), INT_MAX);
  const int rc = sqlite3_busy_timeout(db_, static_cast<int>(ms));
  if (rc != SQLITE_OK) return fail(error(rc));
  return {};
}

// ---- Transaction and Savepoint --------------------------------------------------------------------------------

Result<Transaction> Transaction::begin(Connection& db, BeginMode mode) {
  QUILLET_TRY(run_cached(db, begin_statement(mode)));
  return Transaction(db);
}

Transaction::~Transaction() {
  // SQLite ends a transaction by itself after some failures; only an open one is rolled back.
  if (db_ != nullptr && !db_->is_autocommit()) (void)db_->execute("ROLLBACK");
}

Result<void> Transaction::commit() {
  if (db_ == nullptr) return fail("The transaction is already finished");
  QUILLET_TRY(run_cached(*db_, "COMMIT"));
  db_ = nullptr;
  return {};
}

Result<Savepoint> Savepoint::begin(Connection& db, std::string name) {
  QUILLET_TRY(run_cached(db, "SAVEPOINT " + quote_identifier(name)));
  return Savepoint(db, std::move(name));
}

Savepoint::~Savepoint() {
  if (db_ == nullptr) return;
  const std::string quoted = quote_identifier(name_);
  (void)db_->execute("ROLLBACK TO " + quoted);
  (void)db_->execute("RELEASE " + quoted);
}

Result<void> Savepoint::release() {
  if (db_ == nullptr) return fail("The savepoint is already released");
  QUILLET_TRY(run_cached(*db_, "RELEASE " + quote_identifier(name_)));
  db_ = nullptr;
  return {};
}

}  // namespace quillet::core
