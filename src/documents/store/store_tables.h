// The document store's own tables in the application database.
#pragma once

#include "core/error.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

// Creates, when missing, the document index (`document_records`), the portable label ids, the asset cache, the
// agent activity, the journal, the imported plans, the device commits, the Shared-folder assignments and origins,
// the Shared-folder registry's `sync_local`, the temporary `document_dirty` table and the routing tables and
// trigger of create_shared_folder_routing_tables (so `memos` and `agent_reports` must exist). Existing tables and
// their rows stay, except journal rows older than seven days, which are trimmed.
core::Result<void> create_document_store_tables(core::Connection& db);

// The same tables without trimming the journal: what a publication needs on any connection it is given.
core::Result<void> ensure_document_store_tables(core::Connection& db);

}  // namespace quillet::documents
