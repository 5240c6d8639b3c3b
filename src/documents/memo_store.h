// Writing a memo that a memo document describes into the memo tables of the application database.
//
// The document is the authority: the memo row is inserted or updated in place, the memo's selections, plans (with
// their alerts, recurrence and completions), tag and category links and attachment rows become those the document
// lists, and the memo's selections and plans that the document no longer lists are deleted. Rows of another memo
// are never taken over.
//
// The processing configuration is stored as the document carries it (not normalised), plans arriving this way
// get no agent-activity bookkeeping, and the document's inbox notifications are not imported.
#pragma once

#include "core/error.h"
#include "documents/codec/document.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

// Writes the memo of `document` (kind "note") inside the caller's transaction; opens, commits and rolls back
// nothing, so on an error the caller rolls back what was already written. Steps and refusals, in order:
//  - metadata.memo must be an object whose id is the document's id ("Mismatched memo ID") and hold the 18 memo
//    fields of a memo document, null allowed ("Missing memo field: <name>"); its config_json must be a string
//    ("Invalid processing configuration");
//  - when the stored title or content differ from the document's, the memo's embeddings are dropped;
//  - the memos row (the memo fields and the body as content); then metadata.selections and metadata.plans must be
//    arrays ("Missing selections", "Missing plans"); stored plans and selections of the memo that the document
//    does not list are deleted;
//  - each selection: memo_id is the memo ("Selection has another owner"), a string id ("Invalid selection"), not
//    a selection of another memo ("Document contains an identity owned by another memo");
//  - each plan: owner_memo_id is the memo ("Plan has another owner"), a string id ("Invalid plan ID"), not
//    another memo's, a string selection_id names one of the document's selections ("Plan refers to a selection
//    outside its memo"); its alerts, recurrence and completions are written afresh ("Missing alerts", "Invalid
//    alert", "Expected document object", "Missing completions");
//  - tag and category links from the portable label ids in metadata.tags and metadata.categories ("Missing
//    tags", "Invalid label"; an unknown label is passed over);
//  - the attachment rows of metadata.files: memo_id is the memo ("Attachment has another owner"), a string
//    filename ("Invalid attachment") already in stored form ("Invalid attachment name"); a file name that another
//    memo's attachment also uses names a shared file, whose current content must be the entry's asset ("Shared
//    attachment changed; restore its other version separately"), and an entry whose id is that memo's row gets
//    the id sha256_hex(memo id + ":" + file name); a string id ("Invalid attachment ID") that no other memo owns;
//    an entry without asset must be marked "missing": true ("Missing attachment reference").
// With `verify_attachments`, each entry's file in the memo files folder is made to hold its asset ("Missing asset"
// when the asset is not a string), restored from the asset library when it is absent or holds other bytes.
// Database, asset and file errors come back as they are.
core::Result<void> store_memo_document(core::Connection& db, const Document& document, bool verify_attachments);

}  // namespace quillet::documents
