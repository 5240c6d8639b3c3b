// Views of a document's metadata that look through the members which change without the user changing anything
// that matters: edit and settings timestamps, the notification list, a folder's "updated_at", a note's position in
// its folder, and text layers that merely repeat the body.
//
// Each view reads a copy of the metadata (a JSON object, as every validated document holds) and never fails;
// missing members and members of an unexpected type are handled as each view says. Callers compare the returned
// values with `core::json::json_equal` (1 and 1.0 differ). All are pure and may run on any thread.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "documents/codec/document.h"

namespace quillet::documents {

// The metadata without "settings_modified_at" and "notifications", without "memo"."last_edited_at", without a
// folder's top-level "updated_at" and without "placement"."position"; a missing "memo" or "placement" is added
// as null, so that absent and null compare equal.
nlohmann::json equivalence_metadata(const Document& document);

// True when format, kind, id and body are equal byte for byte and the equivalence metadata are equal; the
// checksums are not compared.
bool documents_equivalent(const Document& a, const Document& b);

// The metadata as version comparison sees it: without "settings_modified_at", "notifications",
// "memo"."last_edited_at", a folder's top-level "updated_at" and the "updated_at" of every object in "plans" and
// "selections"; "memo"."source_text" and "processed_text" become null when they repeat the body exactly; a missing
// "memo" is added as null. The placement's position is kept.
nlohmann::json comparison_metadata(const Document& document);

// The metadata reduced to the note's settings, whose change moves "settings_modified_at": everything except
// "notifications", "settings_modified_at", a folder's "updated_at", the "updated_at" of objects in "plans" and
// "selections" (a non-array there becomes []), and the "memo" members "last_text_layer", "processed_text",
// "source_text" and "last_edited_at" (a non-object "memo" becomes {}; an absent one stays absent).
nlohmann::json document_settings_version(const Document& document);

}  // namespace quillet::documents
