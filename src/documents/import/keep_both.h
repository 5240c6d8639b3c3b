// Keeping both versions of a note that changed here and in the sync folder: the remote version becomes a new,
// independent note (new ids for the note, its plans, selections and attachments, " (conflict copy)" after its
// title), stored once per pair of versions under "exchange/copies/" so that asking again gives the same copy.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"
#include "documents/codec/document.h"

namespace quillet::documents {

// The copy of the remote note `remote` kept beside the local version whose checksum is `local_checksum`. The file
// "exchange/copies/copy-<sha256_hex(remote checksum ':' local checksum)>.md" of the store holds it (with its
// checksum); when that file exists its document is returned (its read or decode error too) and nothing else
// happens. Otherwise the copy gets a new id, "notifications" emptied, a new id for every "id" text of the objects in
// "plans", "selections" and "files", a new stored name "<uuid>-<old name>" (imported_file_name) for every
// attachment, all these replaced as texts throughout its metadata strings and body (old texts in byte order), and
// the title suffix; it is committed through a pending batch and returned. Fails with "Keep both applies to notes",
// "Invalid note metadata" (metadata neither an object nor null), "Invalid attachment filename" (a "files" element
// that is not an object with a text "filename"; nothing is written), or the failing step's error.
core::Result<Document> keep_both_copy(const Document& remote, std::string_view local_checksum);

// Replaces, in every string of `value` reached through arrays and object member values (not keys), each old text
// of `renames` by its new text, all occurrences, one entry after the other in map order.
void rewrite_json_strings(nlohmann::json& value, const std::map<std::string, std::string>& renames);

}  // namespace quillet::documents
