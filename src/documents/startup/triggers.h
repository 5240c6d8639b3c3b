// The temporary triggers that give every change of the query index its side effects: copies of the device-local
// columns into the permanent local-state tables, clean-up of device-local rows whose owner is deleted, run-state
// snapshots, and the dirty marks that tell the document publisher what to write.
//
// Triggers live as long as the connection, so the store's start installs them at every start. Every trigger is
// created with "IF NOT EXISTS": installing twice leaves one of each name. A failing statement ends the
// installation with the database's error; triggers created before it stay.
#pragma once

#include "core/error.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

// Creates `document_rebuild_guard` and the nine local-state triggers: local_memos_INSERT/UPDATE and
// local_agent_reports_INSERT/UPDATE (upserts of the local-state columns), local_memo_cleanup,
// local_plan_cleanup, local_report_cleanup, and local_run_INSERT/UPDATE (the whole report row as a JSON
// snapshot in `agent_run_state`, "messages" and "context_json" as strings, not written while the rebuild guard
// holds a row). The snapshot takes the columns the report table has now.
core::Result<void> install_local_state_triggers(core::Connection& c);

// Creates the 55 dirty-marking triggers: the orphan-report record before a memo is deleted, report activity
// marks, the activity record of a new plan, row marks of memos, selections, plans, labels, attachments, links,
// reports, labels and activity records, inbox marks, plan detail marks, and folder and selection-link marks.
core::Result<void> install_document_dirty_triggers(core::Connection& c);

}  // namespace quillet::documents
