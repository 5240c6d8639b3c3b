// Rebuilding the database from the library: after a commit of files failed or was interrupted, or the store was
// just created or migrated, the memos, finished runs, labels, folders and links of the database are made to be
// exactly those the library's documents describe, in one transaction of its own.
#pragma once

#include <functional>

#include "core/error.h"
#include "documents/codec/document.h"
#include "documents/store/records.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

// How documents become rows; each runs inside the rebuild's transaction and returns its refusal as an error.
struct DocumentAppliers {
  std::function<core::Result<void>(core::Connection&, const Document&)> label;
  std::function<core::Result<void>(core::Connection&, const Document&)> note;
  std::function<core::Result<void>(core::Connection&, const DocumentMap&)> folders_and_links;
  std::function<core::Result<void>(core::Connection&, const Document&)> run;
};

// The appliers of the application: labels mapped to tags and categories by portable id, notes through
// store_memo_document with their attachments verified, finished runs as `agent_reports` rows; folders and links
// stay as the database holds them.
const DocumentAppliers& default_document_appliers();

// In one transaction ("BEGIN DEFERRED" to "COMMIT"), with the row of `document_rebuild_guard` present so that the
// store's triggers for orphaned reports and run state stand still: deletes every memo, finished report and mapped
// label that no document of `documents` backs (paths compared byte for byte), applies labels, notes, folders with
// links, and runs in that order, records exactly the documents' paths in `document_records` and empties
// `document_dirty`. Fails with "Invalid memo", "Invalid report", "Invalid label", an applier's error or the
// database's error; on failure everything is rolled back. Called with a transaction open, it fails at once.
core::Result<void> rebuild_documents(core::Connection& c, const DocumentMap& documents,
                                     const DocumentAppliers& appliers = default_document_appliers());

}  // namespace quillet::documents
