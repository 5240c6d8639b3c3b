// The document codec's views and rebuilds that the comparison of two versions stands on: the comparison value
// (metadata without what changes on its own), equality for review, a note rebuilt around new Markdown, and the
// reading of a file that may have been edited outside the application.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "core/error.h"
#include "core/time.h"
#include "documents/codec/document.h"

namespace quillet::documents {

// A copy of the metadata without the top-level "settings_modified_at" and "notifications"; "memo" always present
// (null when the metadata has none), and when an object without "last_edited_at" and with "source_text" and
// "processed_text" set to null where they repeat the body; for folders without the top-level "updated_at"; and
// without "updated_at" in every object of the top-level "plans" and "selections" arrays.
nlohmann::json document_comparison_value(const Document& document);

// Equal format, kind, id and body, and equal metadata once "settings_modified_at", "notifications", the memo's
// "last_edited_at", "position" inside "placement" and, for folders, the top-level "updated_at" are left out.
bool documents_equal(const Document& a, const Document& b);

// The note with `markdown` as its body: the memo's current text layer ("source" unless "last_text_layer" is
// "processed") takes the text, its "last_edited_at" becomes `now`, and the checksum is computed anew.
core::Result<Document> replace_note_markdown(const Document& note, std::string_view markdown,
                                             core::UtcInstant now = core::utc_now());

// Decodes a document file and recomputes its checksum. A document whose stored checksum matches comes back as it
// is; otherwise it comes back with the recomputed checksum (a note with its body taken as an edit of its current
// text layer, which must be "source" or "processed": "Invalid text layer").
core::Result<Document> decode_reviewable_document(std::string_view bytes);

}  // namespace quillet::documents
