// Carrying a republished document forward: a fresh projection continues the version of the item already in the
// library. Publication applies, per item: without a previous document `record_new_local_origin`; with one
// `carry_forward_metadata`, for a note `keep_archived_references`, then a rebuild with `make_document`; then in
// both cases `stamp_settings_modified_at`, and for a note `apply_note_text_layers`.
//
// All run on the caller's connection inside its write transaction, take no lock and begin no transaction; what
// they wrote before a failure stays for the caller to commit or roll back.
#pragma once

#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"
#include "core/time.h"
#include "documents/codec/document.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

// A note or folder published for the first time gets the origin "local", unless its file already waits under
// "trash/" or "recovery/" of the document store. Other kinds record nothing.
core::Result<void> record_new_local_origin(core::Connection& db, const Document& document);

// Copies into `next` what only `previous` holds, recursively: members of objects that `next` lacks, and inside
// arrays the members of object elements matched by their "id" (the first element of `previous` with an equal
// "id"). The projection wins for every value it produced; no element is added to or removed from an array.
// Members that only the projection produces ("missing" and "dependencies" of attachment entries, a run's
// "assistantChatId") are never copied: their absence from the projection is meaningful.
void carry_forward_metadata(const nlohmann::json& previous, nlohmann::json& next);

// Keeps in the note `next` the references of `previous` whose targets are missing on this device: its folder
// placement (only with `structure`), labels and links, unless the target's document waits in the Trash (labels
// and folders), each by its own rule. Fails with "Missing " + member when `previous` lacks "tags", "categories",
// "links" or "selectionLinks" as an array, with "Invalid label reference", "Invalid labels", "Invalid link",
// "Invalid links" or "Invalid selection link" for elements or members of the wrong form, or the database error.
core::Result<void> keep_archived_references(core::Connection& db, const Document& previous, Document& next,
                                            bool structure);

// Sets "settings_modified_at" of `next` when its settings differ from those of `previous` (always without one):
// `now`, or the previous stamp plus one millisecond when that is later, so the stamp strictly increases.
// Written in RFC 3339 UTC with "+00:00" and the fewest fraction digits (none, 3, 6 or 9). Cannot fail.
void stamp_settings_modified_at(const std::optional<Document>& previous, Document& next,
                                core::UtcInstant now = core::utc_now());

// Writes the note's body and text layers into its `memos` row when any of the three differs; a changed body
// drops the memo's embeddings. Fails with the database's no-rows error when the memo has no row.
core::Result<void> apply_note_text_layers(core::Connection& db, const Document& note);

}  // namespace quillet::documents
