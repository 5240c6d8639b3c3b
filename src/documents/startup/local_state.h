// The device-local state of the application database and the one-time conversion of a database of the earlier
// layout (memo, label, folder, plan and report tables permanent in the main schema) into the current layout
// (those tables form the query index in the temporary schema; device-local state lives in permanent tables).
//
// Everything here runs on the application database connection that the caller holds, on the caller's thread.
#pragma once

#include <functional>
#include <string_view>

#include "core/error.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

// The device-local columns of a memo and of a report, in this order; the first is the key "id". The conversion
// copies them into `memo_local_state` and `report_local_state`, and the local-state triggers keep them there.
inline constexpr std::string_view kMemoLocalColumns =
    "id,pipeline_session_id,is_viewed,is_deferred,error_message,processing_started_at,completion_status,"
    "active_voice_session_id,last_opened_at";
inline constexpr std::string_view kReportLocalColumns = "id,session_id,is_viewed,is_deferred,last_opened_at";

// The columns of a memo row that its note document holds, besides the text `content`; "id" first.
inline constexpr std::string_view kMemoDocumentColumns =
    "id,title,created_at,is_fast_record,source_text,processed_text,last_text_layer,source_type,is_pinned,"
    "custom_action_text,config_json,memo_completed_at,audio_duration_seconds,transcription_duration_ms,"
    "llm_duration_ms,last_edited_at,external_memo,voice_source_memo_id";

// Whether the main schema has `memo_local_state`, that is, whether the database has the current layout.
core::Result<bool> local_state_tables_exist(core::Connection& c);

// The moments of the conversion at which a test may make it fail, in the order they come.
enum class LocalStateStep {
  copy_local_state,    // the local-state tables are about to be created and filled
  save_run_state,      // the state of unfinished runs is about to be saved
  drop_old_triggers,   // the triggers of the old tables are about to be dropped
  rebuild_table,       // a device-local table is about to be rebuilt without foreign keys
  drop_old_tables,     // the old tables are about to be dropped
  commit,              // the conversion is about to be committed
  create_schema,       // the current schema is about to be created, after the commit
};
// Called before each step; an error it returns fails the conversion as that step's own failure would.
using LocalStateProbe = std::function<core::Result<void>(LocalStateStep)>;

// Converts a database of the earlier layout once; returns at once when `memo_local_state` exists. With foreign
// keys off, in one transaction: copies the memo and report local-state columns into `memo_local_state` and
// `report_local_state` (each with a unique index on "id"), saves every report that is neither "completed" nor
// "failed" in `agent_run_state` (its whole row as compact JSON with sorted keys), drops the triggers that belong
// to the sixteen old tables or whose names begin with "sync_", rebuilds `memo_embedding_meta`, `memo_vec_chunk`,
// `panel_notifications`, `memo_plan_instance_opens` and `memo_link_preferences` without their foreign keys
// (rows and indexes kept; any other trigger that names the table is dropped first, since SQLite re-checks every
// trigger when a table is renamed), and drops the sixteen old tables, `document_dirty` and `sync_revision`.
// After the commit: foreign keys on, "VACUUM", and the current schema (memos::create_device_state_schema).
//
// Failures: "Invalid index", "Invalid trigger", "Invalid table definition" (a stored statement that is not one
// statement), the row reader's and the database's errors. A failure before the commit rolls everything back
// and leaves the earlier layout for the next start; foreign keys are switched on again in every case.
// The temporary table `document_dirty` must not exist when it runs.
core::Result<void> migrate_local_state_schema(core::Connection& c, const LocalStateProbe& probe = {});

// Whether `sql` is a single statement: after its first ";" outside quotes, brackets and comments only white
// space, further ";" and comments follow.
bool is_single_sql_statement(std::string_view sql);

// `name` as an SQL identifier in double quotes, every double quote inside it doubled.
std::string quote_sql_identifier(std::string_view name);

}  // namespace quillet::documents
