// The layouts of the application database `app.db`.
//
// Device-state layout (current): the document files own all memo data, so `app.db` keeps only what belongs to
// this device or can be rebuilt (local memo and report state, run state, shared-folder placements, document
// origins, embeddings, the inbox, theme, settings, list filters, the analysis cache), plus the query index:
// memo tables created empty in the connection's `temp` schema at every open and filled from the documents.
// It has no schema version.
//
// Legacy layout (schema version 39): the memo tables are permanent. A legacy database is brought to version 39
// by the migration driver and converted into the device-state layout once by the document store's start-up.
//
// Every statement is idempotent (IF NOT EXISTS, OR IGNORE, or guarded by a check), so an interrupted run can
// simply run again.
#pragma once

#include <string_view>

#include "core/error.h"

namespace quillet::core {
class Connection;
}

namespace quillet::memos {

// Creates the vector table of the memos' chunk embeddings (sqlite-vec) where it is missing.
inline constexpr std::string_view kVectorTableSql =
    "CREATE VIRTUAL TABLE IF NOT EXISTS vec_memo_chunks USING vec0(embedding float[1024] distance_metric=cosine);";

// Creates the device-state layout: the permanent device tables, the vector table, and the query index in
// `temp`, then drops `schema_version`. Temporary tables live for the connection, so this runs once per
// process. A failure to create the optional analysis cache is only logged.
core::Result<void> create_device_state_schema(core::Connection& c);

// Completes the version-39 legacy tables: creates what is missing, renews the full-text triggers (rebuilding
// the search index once when the old triggers left fast records out of it), discards the saved sidebar filter
// of an older front end, seeds the default settings row when it is missing, and adds
// panel_notifications.dismissed_at.
core::Result<void> ensure_legacy_schema(core::Connection& c);

// Adds the column dismissed_at to panel_notifications when the table lacks it.
core::Result<void> ensure_notification_dismissed_at(core::Connection& c);

// Creates the optional analysis cache; a failure is logged as a warning, never returned.
void create_analysis_cache(core::Connection& c);

}  // namespace quillet::memos
