// Bringing a freshly opened `app.db` to its current layout.
//
//   memos::install_schema(services);   // once at start-up, before db::init()
//
// A new database, or one in the device-state layout, gets create_device_state_schema. A legacy database is
// migrated step by step to schema version 39 (the document store converts it later). A database whose version
// or shape is not recognised is refused, and nothing in it is dropped, reset or recreated.
//
// Every step prints its progress line ("[Memos] ...") on standard output. No transaction spans the driver: the
// stored version changes only at the end, so a run that fails part-way chooses the same path at the next start.
#pragma once

#include <string_view>

#include "core/error.h"
#include "memos/migrations/services.h"

namespace quillet::core {
class Connection;
}

namespace quillet::memos {

// The current version of the legacy layout.
inline constexpr int kLegacySchemaVersion = 39;

// Keeps `services` for the migrations and registers bootstrap_schema as the database's schema bootstrap.
void install_schema(MigrationServices services = {});

// Chooses the layout and brings the database to it, with the installed services.
core::Result<void> bootstrap_schema(core::Connection& c);
core::Result<void> bootstrap_schema(core::Connection& c, const MigrationServices& services);

// Migrates a legacy database to version 39, or refuses it.
core::Result<void> migrate_schema(core::Connection& c, const MigrationServices& services);

// Runs every step from v32 on (each checks its own preconditions) and records version 39.
core::Result<void> run_catch_up_steps(core::Connection& c);

// Adds memos.is_pinned when the table exists without it.
core::Result<void> ensure_is_pinned_column(core::Connection& c);

}  // namespace quillet::memos
