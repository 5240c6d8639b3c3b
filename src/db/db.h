// The application database `app.db`: opened once per process under the data directory's exclusive ownership
// lock, one connection behind one non-reentrant lock, and the storage gate that every memo-data access passes.
//
//   auto rows = db::with_storage([&](core::Connection& c) -> core::Result<int> { ... });
//
// The gate, in order: the document store must be ready ("Document storage is not initialized; access is
// blocked to protect your data"), the lock is taken, the database must be open ("App database not
// initialized. Call db::init() first."), a document commit left pending is replayed, the caller's statements
// run, the documents they made dirty are committed (always, also after a failure; an error of that commit
// replaces the outcome), and the lock is released.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/error.h"
#include "core/files.h"
#include "core/sqlite.h"

namespace quillet::db {

using core::Connection;
using core::Result;

inline constexpr const char* kNotInitialized = "App database not initialized. Call db::init() first.";
inline constexpr const char* kStorageBlocked =
    "Document storage is not initialized; access is blocked to protect your data";

// Brings a freshly opened connection's schema to the current layout.
using SchemaBootstrap = Result<void> (*)(Connection&);

// What the document store does around every gated access. Before the document store installs its own, the
// store counts as not ready and the replay and commit steps do nothing; so does a hook left empty.
struct DocumentStoreHooks {
  std::function<bool()> ready;
  std::function<Result<void>(Connection&)> replay_pending_commit;
  std::function<Result<void>(Connection&)> commit_changes;
  // Sets or clears the mark of a document commit whose database side is still to be replayed.
  std::function<void(bool)> set_commit_pending = {};
};

class AppDatabase {
 public:
  AppDatabase();
  AppDatabase(const AppDatabase&) = delete;
  AppDatabase& operator=(const AppDatabase&) = delete;

  // Opens `data_dir`/app.db under the ownership lock `data_dir`/repository.lock, applies the connection
  // settings and runs `bootstrap`. Returns at once when already open. On failure nothing stays held and a
  // later call starts again.
  Result<void> init(const std::filesystem::path& data_dir, SchemaBootstrap bootstrap);

  bool is_open();

  // Ends this process's use of the database on a clean stop: a checkpoint copies everything the write-ahead
  // log holds into app.db and empties the log, then the connection closes (which removes the log). Waits for
  // the lock. Afterwards every access fails with kNotInitialized; the ownership lock stays held until the object
  // is dropped, so the database is not opened again meanwhile. A failed checkpoint is returned; the connection
  // is closed all the same. Nothing happens when the database is not open.
  Result<void> close();

  // Runs `fn(Connection&)`, which returns a Result, under the lock.
  template <class F>
  auto with_connection(F&& fn) -> std::invoke_result_t<F, Connection&> {
    std::lock_guard guard(mutex_);
    if (!connection_) return core::fail(kNotInitialized);
    return fn(*connection_);
  }

  // Runs `fn(Connection&)` through the storage gate (see the top of this file).
  template <class F>
  auto with_storage(F&& fn) -> std::invoke_result_t<F, Connection&> {
    if (!hooks_ready()) return core::fail(kStorageBlocked);
    std::lock_guard guard(mutex_);
    if (!connection_) return core::fail(kNotInitialized);
    if (auto replayed = replay_pending_commit(*connection_); !replayed) return core::fail(std::move(replayed).error());
    auto outcome = fn(*connection_);
    if (auto committed = commit_changes(*connection_); !committed) return core::fail(std::move(committed).error());
    return outcome;
  }

  void set_document_store_hooks(DocumentStoreHooks hooks);

  // The document store's steps, for an operation that passes the gates in its own order: whether the store is
  // ready, and the replay of a pending document commit (run with the lock held).
  bool document_store_ready() { return hooks_ready(); }
  Result<void> replay_pending_document_commit(Connection& c) { return replay_pending_commit(c); }
  // The commit of the documents that earlier statements made dirty (run with the lock held).
  Result<void> commit_document_changes(Connection& c) { return commit_changes(c); }
  // For an operation that commits document files before its own database transaction: set just before the files
  // are committed, cleared after the transaction committed, so that a failure in between is replayed.
  void set_document_commit_pending(bool pending);

 private:
  bool hooks_ready();
  Result<void> replay_pending_commit(Connection& c);
  Result<void> commit_changes(Connection& c);

  std::mutex mutex_;  // the database lock: one holder at a time, not re-entrant
  std::optional<Connection> connection_;
  std::mutex repository_lock_mutex_;  // taken only inside init, after mutex_
  std::optional<core::FileLock> repository_lock_;
  std::mutex hooks_mutex_;  // a leaf lock
  DocumentStoreHooks hooks_;
};

// The process-wide database.
AppDatabase& app_database();
// Incremented once for each successful open; caches over the database key on it with total_changes().
std::uint64_t open_count();

// The schema bootstrap that init() uses; the memo schema module registers it at start-up.
void set_schema_bootstrap(SchemaBootstrap bootstrap);
// Opens the process-wide database in the data directory. Idempotent.
Result<void> init();
void install_document_store_hooks(DocumentStoreHooks hooks);

template <class F>
auto with_connection(F&& fn) {
  return app_database().with_connection(std::forward<F>(fn));
}
template <class F>
auto with_storage(F&& fn) {
  return app_database().with_storage(std::forward<F>(fn));
}

// Where sqlite-vec's loadable extension lies: beside the executable when present there, else where the build
// installed it.
std::filesystem::path vector_extension_path();

}  // namespace quillet::db
