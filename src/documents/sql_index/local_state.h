// Putting device-local state back into the query index after the index was rebuilt from the documents: the
// viewing and processing state of memos and reports kept in `memo_local_state` and `report_local_state`, and the
// execution checkpoints of agent runs kept in `agent_run_state`, which may be newer than the run documents.
#pragma once

#include "core/error.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

// Copies the local columns of every `memo_local_state` and `report_local_state` row onto the index row of the same
// id (index rows without a local row, and local rows without an index row, stay as they are), then replays the
// checkpoints of `agent_run_state` into the index table `agent_reports`: a checkpoint is written (inserting the
// report row or replacing its columns) when the run document does not exist and the checkpoint is "active", or
// when the run document and the index row both exist and the checkpoint's `updated_at` and `status` equal the
// row's, or it is "active" and its `updated_at` is a later RFC 3339 instant than the row's. Every checkpoint is
// read before anything is written. Opens no transaction: everything runs in the caller's.
//
// Fails with "Invalid job checkpoint" (a payload that is not text, or not a JSON object), the JSON reader's error,
// "Unknown execution checkpoint field" (a member that is not a column of the index's `agent_reports`; nothing is
// built into SQL before that check), "Missing report ID" (no string `id`), or the database's error. A failure
// stops at that point; what ran before stays for the caller's transaction to keep or roll back.
core::Result<void> restore_local_index_state(core::Connection& c);

}  // namespace quillet::documents
