// Trusting document files read back from the store, the sync folder, backups, previous versions or the user's
// own editor. A document the application wrote carries a checksum over its content; one without a checksum was
// edited outside the application and is taken over: a label, folder or run unchanged, a note with its changed
// body taken into its text layers ("memo"."source_text" / "processed_text").
//
// Nothing here writes to disk or to the database; every function is pure apart from the clock that
// replace_note_text reads, and any thread may call them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/time.h"
#include "documents/codec/document.h"

namespace quillet::documents {

// read_document_file, then decode_verified_document of its bytes; errors of either step are returned.
core::Result<Document> load_document_file(const std::filesystem::path& path);

// Decodes `text`; a document with a checksum must verify (verify_document_checksum), one without is taken as
// edited outside the application (decode_external_document).
core::Result<Document> decode_verified_document(std::string_view text);

// Validates `document` (the validation messages) and requires its stored checksum to equal the computed one:
// "Document is incomplete or modified outside the app; import it explicitly".
core::Result<void> verify_document_checksum(const Document& document);

// Decodes `text` and returns the document with a current checksum. A note whose body matches neither text
// layer has the body taken into its layers as replace_note_text does, keeping its "last_edited_at" as it was
// (absent stays absent). A "last_text_layer" text other than "source" and "processed" fails with "Invalid text
// layer".
core::Result<Document> decode_external_document(std::string_view text);

// Whether the metadata of `document` marks a fast recording: its "memo"."is_fast_record" is true, or an integer
// other than zero within the signed 64-bit range (anything else, a missing member included, is not). The kind is
// not looked at.
bool marks_fast_record(const Document& document);

// The note `document` with `body` as its text: the text layers follow it unless an agent plan without a
// selection owns the memo (only the body changes), a quick recording last edited in its processed layer
// takes it in "processed_text" only, and otherwise "source_text" takes it (and "processed_text" too while it
// equalled the source). "memo"."last_edited_at" becomes `now` (RFC 3339, "+00:00"), and the result carries its
// checksum. A note whose metadata or "memo" is not an object fails with "Note metadata cannot take new text";
// the validation errors pass through.
core::Result<Document> replace_note_text(const Document& document, std::string body, core::UtcInstant now);
core::Result<Document> replace_note_text(const Document& document, std::string body);

}  // namespace quillet::documents
