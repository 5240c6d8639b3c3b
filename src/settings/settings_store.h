// Keeping the application settings in the settings row of the application database.
//
// Both operations block, may run on any thread and pass the storage gate of the database (document store
// ready, database lock, database open, pending document commit replayed; dirty documents committed
// afterwards). Nothing is cached: every load reads the row. Errors are plain message texts (no causes).
#pragma once

#include "core/error.h"
#include "settings/app_settings.h"

namespace quillet::db {
class AppDatabase;
}

namespace quillet::settings {

// Returns the record of the settings row. A row that is not a valid settings document fails with "Failed to
// parse app_settings JSON: " and the reader's message, and stays as it is. When there is no row, the settings
// file of an earlier installation ("settings.json" in the data directory) gives the record, or the default
// record when that file is missing, unreadable or invalid; the record is then saved, and a failing save fails
// the load. The file is only ever read. The database lock is not held while the file is read and the record
// saved, so two loads that both find no row both migrate; the later save wins.
core::Result<AppSettings> load_app_settings(db::AppDatabase& database);
core::Result<AppSettings> load_app_settings();  // the process-wide database

// Replaces the settings row with `settings`, all 30 keys written.
core::Result<void> save_app_settings(db::AppDatabase& database, const AppSettings& settings);
core::Result<void> save_app_settings(const AppSettings& settings);  // the process-wide database

}  // namespace quillet::settings
