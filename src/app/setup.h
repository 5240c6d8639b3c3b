// The setup step: run once by the shell on the main thread, before any other event, it brings the back end up
// in a fixed order and creates every window of the application.
//
//  1. Storage: the application database (under its ownership lock), the attachment file generation, the
//     move of attachments left in the old memo files folder, the document store, and the sweeps of orphaned
//     analysis snapshots and captured task inputs. When storage cannot be opened safely, the step opens the
//     recovery window instead (startup_recovery) and returns success; nothing else starts.
//  2. Models, settings and services: the cloud model table, ONNX Runtime and model locations, the speech
//     processor (none in setup mode), the settings, the application state, notifications, change hooks,
//     scheduler limits, launch threads, and the clean-up of sessions and agent runs that the last stop cut off.
//  3. Windows and shell: the main window, the tray, the application menu, the reminder thread, the overlay
//     window, the automation endpoint and the hidden automation-renderer window.
//
// An error returned from the step is fatal to the process.
#pragma once

#include <filesystem>

#include "core/error.h"
#include "db/db.h"
#include "memos/migrations/services.h"

namespace quillet::platform {
class App;
}

namespace quillet::app {

// The payload of the setup step's error when another running process of the application owns the data folder
// (its ownership lock is held). That is not a storage fault: no recovery window opens.
struct DataFolderInUse {
  std::filesystem::path data_dir;
};

// What the schema migrations need of the modules above the memo database: the panel notifications' text-layer
// rule and the agent task context's reader and writer. Start-up installs them with the schema bootstrap.
memos::MigrationServices schema_migration_services();

// The setup step over the process-wide database (opened with db::init(), whose schema bootstrap
// memos::install_schema() registers beforehand).
core::Result<void> setup_application(platform::App& app);

// The same over `database`, opened in the application data directory with `bootstrap`.
core::Result<void> setup_application(platform::App& app, db::AppDatabase& database, db::SchemaBootstrap bootstrap);

}  // namespace quillet::app
