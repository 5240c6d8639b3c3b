#include "app/setup.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include <fmt/format.h>

#include "app/app_config.h"
#include "app/setup_stages.h"
#include "app/startup_files.h"
#include "agent_task/diagnostic_writer.h"
#include "agent_task/task_context.h"
#include "application_api/document_commit.h"
#include "core/files.h"
#include "core/paths.h"
#include "core/uuid.h"
#include "documents/store/paths.h"
#include "documents/shared_folders/registry.h"
#include "documents/startup/store_startup.h"
#include "documents/store/store.h"
#include "memo_files/root.h"
#include "panel_notifications/text_layers.h"
#include "platform/shell.h"
#include "startup_recovery/recovery_start.h"

namespace quillet::app {

namespace setup_detail {

void write_line(int fd, std::string_view line) {
  std::string text(line);
  text += '\n';
  [[maybe_unused]] ssize_t written = ::write(fd, text.data(), text.size());
}

namespace {

// The database opening failed because another process holds the data folder's ownership lock.
bool ownership_lock_held(const core::Error& error) { return error.is_os_error(EWOULDBLOCK); }

// The attachment file generation stored in `sync_local`, none when there is no row.
core::Result<std::optional<std::string>> read_file_generation(db::AppDatabase& database) {
  return database.with_connection([](core::Connection& c) -> core::Result<std::optional<std::string>> {
    QUILLET_TRY(documents::create_sync_local_table(c));
    auto select = QUILLET_TRY(c.prepare("SELECT value FROM sync_local WHERE key='fileGeneration'"));
    return select.query_one([](const core::Statement& row) { return row.column_text(0); });
  });
}

core::Result<bool> recovery(SetupContext& ctx, const core::Error& error) {
  QUILLET_TRY(startup_recovery::enter_storage_recovery(ctx.app, error));
  return false;
}

}  // namespace

documents::StoreStartupServices store_startup_services(db::AppDatabase& database) {
  documents::StoreStartupServices services;
  services.registered = [&database] { database.set_document_commit_pending(false); };
  services.request_run_log_maintenance = &agent_task::request_run_log_maintenance;
  return services;
}

core::Result<bool> run_storage_stage(SetupContext& ctx) {
  // The application database, under the data folder's ownership lock.
  if (auto opened = ctx.open_database(); !opened) {
    if (ownership_lock_held(opened.error())) {
      return core::fail(core::Error(fmt::format("Another instance of {} is already using the data folder {}",
                                                kProductName, ctx.data_dir.string()),
                                    DataFolderInUse{ctx.data_dir}));
    }
    return recovery(ctx, opened.error());
  }

  // The attachment file generation.
  auto generation = read_file_generation(ctx.database);
  if (!generation) return recovery(ctx, generation.error());
  if (*generation) {
    if (!core::Uuid::parse_lenient(**generation)) return recovery(ctx, core::Error("Invalid attachment generation"));
    memo_files::install_file_generation({ctx.data_dir, **generation});
  }

  // Attachments left in the old memo files folder.
  const std::size_t migrated =
      migrate_memo_files(memo_files::data_dir_memo_files(ctx.data_dir), memo_files::memo_files_root());
  if (migrated > 0) {
    write_line(STDOUT_FILENO, "[MemoFiles] Migrated " + std::to_string(migrated) +
                                  " file(s) from Application Support to Documents");
  }

  // The document store.
  if (auto opened = documents::start_document_store(ctx.database, store_startup_services(ctx.database)); !opened) {
    return recovery(ctx, opened.error().wrap(
                             "Document storage could not be initialized; the original data is retained for recovery."));
  }

  // Orphaned analysis snapshots and captured task inputs.
  const std::filesystem::path store = documents::document_store_dir();
  if (auto swept = sweep_analysis_snapshots(store); !swept) return recovery(ctx, swept.error());
  if (!sweep_captured_inputs(ctx.database, store, default_captured_input_services())) {
    write_line(STDERR_FILENO, "Captured input cleanup deferred: retained ownership could not be verified");
  }
  return true;
}

}  // namespace setup_detail

namespace {

core::Result<void> run_setup(setup_detail::SetupContext& ctx) {
  ctx.database.set_document_store_hooks(application_api::document_store_hooks());
  if (!QUILLET_TRY(setup_detail::run_storage_stage(ctx))) return {};
  QUILLET_TRY(setup_detail::run_services_stage(ctx));
  return setup_detail::run_shell_stage(ctx);
}

}  // namespace

memos::MigrationServices schema_migration_services() {
  return {.content_for_text_layer = &panel_notifications::content_for_text_layer,
          .rewrite_agent_task_context = &agent_task::rewrite_stored_agent_task_context};
}

core::Result<void> setup_application(platform::App& app) {
  setup_detail::SetupContext ctx{app, db::app_database(), core::app_data_dir(), [] { return db::init(); }};
  return run_setup(ctx);
}

core::Result<void> setup_application(platform::App& app, db::AppDatabase& database, db::SchemaBootstrap bootstrap) {
  const std::filesystem::path data_dir = core::app_data_dir();
  setup_detail::SetupContext ctx{app, database, data_dir,
                                 [&database, data_dir, bootstrap] { return database.init(data_dir, bootstrap); }};
  return run_setup(ctx);
}

}  // namespace quillet::app
