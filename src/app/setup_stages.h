// The three stages of the setup step (setup.h), shared by its source files.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "core/error.h"
#include "db/db.h"
#include "documents/startup/store_startup.h"

namespace quillet::platform {
class App;
}
namespace quillet::state {
struct AppState;
}

namespace quillet::app::setup_detail {

struct SetupContext {
  platform::App& app;
  db::AppDatabase& database;
  std::filesystem::path data_dir;  // the application data directory, resolved once for the whole step
  std::function<core::Result<void>()> open_database;
};

// Writes `line` and a line feed to the descriptor in one write.
void write_line(int fd, std::string_view line);

// What the document store's start calls in the application: once the store is registered, the mark of a
// pending document commit of `database` is cleared (the start has just rebuilt everything a replay would); at its
// end the run-log maintenance request goes to the diagnostic writer.
documents::StoreStartupServices store_startup_services(db::AppDatabase& database);

// Storage: true when storage is open and the start goes on, false after a recovery start.
core::Result<bool> run_storage_stage(SetupContext& ctx);
// Models, settings and services: the registered application state.
core::Result<std::shared_ptr<state::AppState>> run_services_stage(SetupContext& ctx);
// Windows, tray, menu and automation endpoint.
core::Result<void> run_shell_stage(SetupContext& ctx);

}  // namespace quillet::app::setup_detail
