// The end of duplicating a memo and of applying a finished processing output: deciding whether an output may still
// be applied to its owner memo in place, checking and storing a prepared memo copy, and moving a copy's content
// into a processing owner that is still empty.
//
// Every operation runs on the caller's connection inside the caller's open transaction; none begins, commits or
// rolls back, and none publishes documents. On an error the caller does not commit: a failed commit may already
// have written rows.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "application_api_types/documents/dialect_report.h"
#include "core/error.h"
#include "documents/codec/document.h"
#include "documents/duplicate/memo_copy.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

using DialectReports = std::vector<application_api_types::DialectReport>;

// Whether the attachments an output retained are still as they were: for each retained entry (in list order) that
// is an object with a string filename referenced by `content` or `source_text` and a string asset, the file must
// still be in the memo files folder (false when it is gone) and still hold that asset (false otherwise). True for
// an empty list or texts that reference no attachment. A referenced name not in stored form fails with "Invalid
// retained attachment name"; other file errors and capture errors come back as they are. The first decisive entry
// settles the answer.
core::Result<bool> retained_attachments_intact(core::Connection& db, const std::vector<nlohmann::json>& retained,
                                               std::string_view content, std::string_view source_text);

// Whether an output's texts may replace its owner's: the new content is checked against the owner's current
// content; when the owner document is given and is a fast record (memo.is_fast_record the integer 1), the new
// source text is checked as well, against the baseline's memo.source_text when that is a string, else against the
// owner's current content. Errors of the candidate check come back as they are (NOT_FOUND, VALIDATION_FAILED and
// RELATED_DATA_LOSS tell the caller to apply the output as a copy instead).
core::Result<void> validate_output_for_owner(core::Connection& db, std::string_view owner_memo_id,
                                             std::string_view owner_content,
                                             const std::optional<nlohmann::json>& baseline,
                                             std::string_view new_content, std::string_view new_source_text,
                                             const DialectReports& reports, const std::optional<Document>& owner);

// The candidate check of one text without any allowance; a new memo passes an empty id and an empty current text.
core::Result<void> validate_plain_candidate(core::Connection& db, std::string_view memo_id, std::string_view current,
                                            std::string_view candidate, const DialectReports& reports);

// Checks each rewritten text of the copy against its old text, allowing what copying does on purpose: every
// selection of the old text disappears (the copy renumbers them), the selections of the copy's plans are action
// selections, the rewritten text's plan and link attributes are the copy's own, and attachment references follow
// the copy's renames. A copy without rewrites passes unchecked; otherwise metadata that is not an object with a
// "plans" array fails with "Invalid copied plans". The first candidate error is the result.
core::Result<void> validate_prepared_copy(core::Connection& db, const PreparedMemoCopy& copy,
                                          const DialectReports& reports);

// Stores the copy as a new memo, its attachment files restored from the asset library under their new names, and
// files it at the front of its destination folder when it has one. A memo with the copy's id already existing
// fails with ApiError REVISION_CONFLICT (not retryable) "Copy identity already exists" before anything is written;
// store and folder errors ("Parent group not found", ...) come back as they are.
core::Result<void> commit_memo_copy(core::Connection& db, const PreparedMemoCopy& copy);

// Moves the copy's body, texts (memo source_text, processed_text and last_text_layer), selections and attachments
// into `owner`, the stored document of a processing owner that is still empty, and stores it; the owner keeps its
// id, title, labels, placement and other fields, and gets none of the copy's plans. An owner with a body, a
// selection or a plan (or without "selections" and "plans" arrays) fails with ApiError REVISION_CONFLICT (not
// retryable) "The processing owner is no longer empty" and nothing is written; a copy without "selections" or
// "files" arrays fails with "Prepared copied content".
core::Result<void> fill_empty_owner_from_copy(core::Connection& db, const PreparedMemoCopy& copy, Document owner);

}  // namespace quillet::documents
