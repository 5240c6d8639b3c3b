#include "db/db.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "core/log.h"
#include "core/paths.h"

namespace quillet::db {

namespace {

std::atomic<std::uint64_t> g_open_count{0};
std::atomic<SchemaBootstrap> g_bootstrap{nullptr};

// Creates the data directory and its missing parents, each new one readable by the owner only: the folder holds
// every memo.
Result<void> create_data_dir(const std::filesystem::path& dir) {
  std::error_code ec;
  if (std::filesystem::is_directory(dir, ec)) return {};
  if (dir.has_parent_path() && dir.parent_path() != dir) {
    if (auto parent = create_data_dir(dir.parent_path()); !parent) return parent;
  }
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return core::fail(core::Error::os(errno));
  return {};
}

// Takes the exclusive ownership lock of the data directory without waiting, and words each failure for the
// storage profile. The lock file is close-on-exec, so a child process never keeps the lock after this process
// ends.
Result<core::FileLock> take_repository_lock(const std::filesystem::path& path) {
  auto lock = core::FileLock::try_acquire(path);
  if (lock) return lock;
  const core::Error& error = lock.error();
  const core::LockStep* step = error.find<core::LockStep>();
  if (step != nullptr && *step == core::LockStep::Check) return core::fail("Invalid repository ownership lock");
  // The system error, under the file lock's own wording.
  const core::Error& os = error.cause() != nullptr ? *error.cause() : error;
  if (step != nullptr && *step == core::LockStep::Open) return core::fail(os.wrap("Cannot open repository ownership lock"));
  if (os.is_os_error(EWOULDBLOCK))
    return core::fail(os.wrap("This storage profile is already owned by another application process"));
  return core::fail(os.wrap("Cannot acquire the storage profile lock"));
}

// SQLite creates a new database file readable by everyone (0644 before the umask), and gives its write-ahead
// log and shared-memory files the database file's permissions. Creating the file first with 0600 keeps all
// three private.
Result<void> precreate_private(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENAMETOOLONG) return {};  // left for SQLite to report
    return core::fail(core::Error::os(errno));
  }
  ::close(fd);
  return {};
}

Result<Connection> open_database(const std::filesystem::path& path) {
  const std::string& name = path.native();
  if (name.find('\0') != std::string::npos) return core::fail(core::Error("invalid path").wrap("Failed to open app.db"));
  if (auto made = precreate_private(path); !made) return core::fail(std::move(made).error().wrap("Failed to open app.db"));
  auto opened = Connection::open(
      name, core::OpenFlags::read_write | core::OpenFlags::create | core::OpenFlags::uri | core::OpenFlags::no_mutex);
  if (!opened) return core::fail(std::move(opened).error().wrap("Failed to open app.db"));
  return opened;
}

Result<void> configure(Connection& c) {
  QUILLET_TRY(c.load_extension(vector_extension_path().string(), "sqlite3_vec_init"));
  QUILLET_TRY(c.execute("PRAGMA journal_mode = WAL"));
  QUILLET_TRY(c.execute("PRAGMA foreign_keys = ON"));
  QUILLET_TRY(c.execute("PRAGMA busy_timeout = 5000"));
  return {};
}

}  // namespace

AppDatabase::AppDatabase() { set_document_store_hooks({}); }

Result<void> AppDatabase::init(const std::filesystem::path& data_dir, SchemaBootstrap bootstrap) {
  std::lock_guard guard(mutex_);
  if (connection_) return {};
  if (auto made = create_data_dir(data_dir); !made)
    return core::fail(std::move(made).error().wrap("Failed to create data directory"));
  auto lock = take_repository_lock(data_dir / "repository.lock");
  if (!lock) return core::fail(std::move(lock).error());
  auto connection = open_database(data_dir / "app.db");
  if (!connection) return core::fail(std::move(connection).error());
  QUILLET_TRY(configure(*connection));
  if (bootstrap == nullptr) return core::fail("The database schema is not available");
  QUILLET_TRY(bootstrap(*connection));

  g_open_count.fetch_add(1);
  connection_ = std::move(*connection);
  {
    std::lock_guard lock_guard(repository_lock_mutex_);
    repository_lock_.emplace(std::move(*lock));
  }
  QUILLET_LOG_INFO("quillet::db", "Application database initialized");
  return {};
}

bool AppDatabase::is_open() {
  std::lock_guard guard(mutex_);
  return connection_.has_value();
}

Result<void> AppDatabase::close() {
  std::lock_guard guard(mutex_);
  if (!connection_) return {};
  Result<void> checkpoint = connection_->execute("PRAGMA wal_checkpoint(TRUNCATE)");
  connection_.reset();
  return checkpoint;
}

void AppDatabase::set_document_store_hooks(DocumentStoreHooks hooks) {
  const auto nothing = [](Connection&) { return Result<void>{}; };
  if (!hooks.ready) hooks.ready = [] { return false; };
  if (!hooks.replay_pending_commit) hooks.replay_pending_commit = nothing;
  if (!hooks.commit_changes) hooks.commit_changes = nothing;
  if (!hooks.set_commit_pending) hooks.set_commit_pending = [](bool) {};
  std::lock_guard guard(hooks_mutex_);
  hooks_ = std::move(hooks);
}

bool AppDatabase::hooks_ready() {
  std::lock_guard guard(hooks_mutex_);
  return hooks_.ready();
}

Result<void> AppDatabase::replay_pending_commit(Connection& c) {
  std::function<Result<void>(Connection&)> replay;
  {
    std::lock_guard guard(hooks_mutex_);
    replay = hooks_.replay_pending_commit;
  }
  return replay(c);
}

Result<void> AppDatabase::commit_changes(Connection& c) {
  std::function<Result<void>(Connection&)> commit;
  {
    std::lock_guard guard(hooks_mutex_);
    commit = hooks_.commit_changes;
  }
  return commit(c);
}

void AppDatabase::set_document_commit_pending(bool pending) {
  std::function<void(bool)> mark;
  {
    std::lock_guard guard(hooks_mutex_);
    mark = hooks_.set_commit_pending;
  }
  if (mark) mark(pending);
}

AppDatabase& app_database() {
  static AppDatabase database;
  return database;
}

std::uint64_t open_count() { return g_open_count.load(); }

void set_schema_bootstrap(SchemaBootstrap bootstrap) { g_bootstrap.store(bootstrap); }

Result<void> init() { return app_database().init(core::app_data_dir(), g_bootstrap.load()); }

void install_document_store_hooks(DocumentStoreHooks hooks) { app_database().set_document_store_hooks(std::move(hooks)); }

std::filesystem::path vector_extension_path() {
  std::error_code ec;
  if (auto exe = core::running_executable()) {
    auto beside = exe->parent_path() / "vec0.so";
    if (std::filesystem::is_regular_file(beside, ec)) return beside;
  }
  return QUILLET_VEC0_PATH;
}

}  // namespace quillet::db
