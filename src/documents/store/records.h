// The document store's index in the application database: the record of every library file (its checksum or a
// dirty mark), the journal of store operations, and the routing marks.
//
// None of these operations begins, commits or rolls back a transaction: each runs on the connection it is given,
// inside the caller's transaction, and returns the database's error unchanged. DocumentMap (the library, or the
// documents of one publication, by relative path) is the one of documents/shared_folders/placement.h. The row reader
// and portable label ids that the store also uses are sqlite_query_json_rows and portable_label_id
// (documents/projection/projection.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/time.h"
#include "documents/codec/document.h"
#include "documents/shared_folders/placement.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

// "dirty:" followed by a new random version-4 UUID (42 characters): the record of a document written without a
// checksum. Never equal to a checksum (64 hexadecimal digits) nor to another mark.
core::Result<std::string> new_dirty_mark();

// One `document_records` row per path of `documents`, in path order: the document's checksum, or a new dirty
// mark when it has none; an existing row of the path is replaced. Rows of other paths stay.
core::Result<void> record_document_checksums(core::Connection& c, const DocumentMap& documents);

// Whether `document_records` holds a path other than `path` that equals it after folding A-Z to lower case.
core::Result<bool> document_path_case_clash(core::Connection& c, std::string_view path);

// Appends a `document_journal` row stamped with `at` (RFC 3339, "+00:00", fraction only when not zero); an absent
// document is stored as NULL.
core::Result<void> append_document_journal(core::Connection& c, std::string_view operation,
                                           std::optional<std::string_view> document, std::string_view outcome,
                                           core::UtcInstant at = core::utc_now());

// Deletes the journal rows older than seven days before `now`, compared as text in the journal's own form.
core::Result<void> trim_document_journal(core::Connection& c, core::UtcInstant now = core::utc_now());

// Empties `document_routing_dirty`.
core::Result<void> clear_routing_dirty(core::Connection& c);

}  // namespace quillet::documents
