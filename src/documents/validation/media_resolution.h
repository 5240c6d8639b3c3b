// Whether a local attachment name that a new or changed medium of a memo text uses denotes an attachment the memo
// may show, and whether that attachment fits the medium.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/error.h"
#include "documents/codec/document.h"
#include "documents/validation/media.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

// Resolves `name` (a bare, percent-decoded stored file name) for a medium of `kind` (Image or Drawing).
//
// Without a reviewed version the attachment is the first of the memo's attachment projection (with `name` as an
// extra referenced name, so an attachment of another memo that the name refers to counts) whose stored name is
// `name`: else ApiError NOT_FOUND "Attachment does not belong to this live memo". With a reviewed version (the
// version a sync review selected) it is the first object of that document's `files` whose filename is `name`:
// else NOT_FOUND "Media is not owned by the selected reviewed version"; its record is read with the owner
// revision "reviewed".
//
// An attachment whose file is not available passes only when `pending_attachments` holds the name, without further
// checks; else NOT_FOUND "Media attachment is unavailable". An image needs a MIME type beginning "image/" (exact
// bytes): else VALIDATION_FAILED "Image must reference an image attachment". A drawing needs a name ending
// ".excalidraw" (VALIDATION_FAILED "Drawing must use the shared Excalidraw scene contract") and a scene: the
// bytes of the reviewed entry's asset (NOT_FOUND "Reviewed drawing is unavailable" without one) or of the live
// attachment's asset, read with the export guard (NOT_FOUND "Attachment is unavailable for insertion" when the
// attachment is gone), must be JSON (VALIDATION_FAILED "Invalid drawing JSON") holding an object whose "type" is
// "excalidraw" and whose "elements" is an array (VALIDATION_FAILED "Invalid drawing scene").
//
// Errors of the projection, the entry reader, the asset path, the file read and the export read come back
// unchanged. Runs on the caller's connection; apart from what building the memo's document records, it writes
// nothing.
core::Result<void> resolve_candidate_attachment(core::Connection& db, std::string_view memo_id, std::string_view name,
                                                MediaKind kind, const std::optional<Document>& reviewed,
                                                const std::set<std::string>& pending_attachments);

}  // namespace quillet::documents
