// Editor drafts retained under the store's "editing-recovery/" area, reviewed as "editing:" conflicts.
//
// A draft of memo M with recovery id R lies at "editing-recovery/" + sha256_hex(M) + "/" + R + ".md": a note
// document whose id is R, whose body is the draft's Markdown and whose metadata is a `RetainedDraftMetadata`.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/api_error.h"
#include "core/error.h"
#include "core/json/codec.h"
#include "documents/codec/document.h"
#include "documents/conflicts/loaded_conflict.h"

namespace quillet::documents {

// Which draft an "editing:" conflict id names: the owning memo and the draft's recovery id.
struct EditingIdentity {
  std::string owner;
  std::string recovery_id;
  bool operator==(const EditingIdentity&) const = default;
};

// "editing:" followed by base64url without padding of the compact JSON array [owner, recovery_id].
std::string editing_conflict_id(std::string_view owner, std::string_view recovery_id);

// INVALID_ARGUMENT "Invalid editing conflict identity. Use the complete conflict_id returned by the
// application.", not retryable, with argument_path "conflict_id" and repair guidance.
core::ApiError invalid_editing_conflict_id_error();

// Accepts only the canonical id: "editing:", then base64url without padding of a JSON array of exactly two
// strings that, encoded again, gives the whole id byte for byte; the owner must be a safe path segment and the
// recovery id a UUID in lower-case hyphenated form. Every refusal is invalid_editing_conflict_id_error().
std::expected<EditingIdentity, core::ApiError> parse_editing_conflict_id(std::string_view conflict_id);

// "editing-recovery/" + sha256_hex(owner) + "/" + recovery_id + ".md", after checking without following links
// that "editing-recovery" under `store_dir` and the owner's folder inside it, where they exist, are plain
// folders (FORBIDDEN "Invalid retained draft directory", not retryable, otherwise), so that a link cannot lead a
// draft's reads and removals out of the store. The recovery id must be a lower-case hyphenated UUID ("Invalid
// recovery identity"). A missing folder is no error; another failure to look is returned as it is.
core::Result<std::string> retained_draft_relative_path(const std::filesystem::path& store_dir, std::string_view owner,
                                                       std::string_view recovery_id);

// The metadata of a draft document. Unknown members are skipped; the last five take their defaults.
struct RetainedDraftMetadata {
  std::string memo_id;
  std::string text_layer;  // "source" or "processed"
  std::string baseline_revision;
  std::string title;
  std::string updated_at;
  std::optional<std::string> saved;  // the memo's library file text when the draft was started
  std::optional<std::string> base;   // the previous version the edit started from
  bool saved_by_agent = false;
  std::vector<nlohmann::json> files;
  nlohmann::json audio;
};
const core::json::RecordSpec& describe(const RetainedDraftMetadata*);

struct RetainedEditingConflict {
  EditingIdentity identity;
  Document draft;
  RetainedDraftMetadata metadata;
  std::optional<Document> saved;    // decoded from metadata.saved
  std::optional<Document> base;     // decoded from metadata.base
  std::optional<Document> current;  // the memo's library document now, when there is one
};

// Reads the draft named by `identity` under `store_dir` with the memo's current library document. A missing
// draft fails with the system's not-found error (payload OsError{ENOENT}). A draft that is not a note of that
// recovery id or names another memo fails with "Retained draft owner mismatch"; a text layer other than
// "source" or "processed" with "Invalid recovery text layer"; a "saved" snapshot that is not the memo's note with
// "Retained comparison owner changed", a "base" snapshot that is not with "Retained baseline owner changed". The
// snapshots and the library document are decoded with decode_verified_document; reading and decoding failures
// come back as they are.
core::Result<RetainedEditingConflict> load_retained_editing_conflict(const std::filesystem::path& store_dir,
                                                                     const EditingIdentity& identity);

// The note shown in the text layer `layer`: its body the text of "memo".<layer>"_text" (empty when that is no
// text), "memo"."last_text_layer" set to the layer (a "memo" that is no object becomes one), with its checksum.
// The codec's validation errors pass through.
core::Result<Document> note_document_for_text_layer(std::string_view layer, const Document& note);

// The draft as the memo's note would be if it were saved: the baseline ("base", else "saved", else the library
// note) with "memo"."title" the draft's title, "memo".<layer>"_text" and the body the draft's Markdown and
// "memo"."last_text_layer" its layer, and the record's "files" entries that the Markdown names joining the
// baseline's own. Fails with "Retained draft has no saved version to compare" when there is no baseline at all.
core::Result<Document> retained_draft_note(const RetainedEditingConflict& retained);

// The review of a retained draft, every version shown in the draft's text layer: "local" ("Your version",
// retained_draft_note), "saved" ("Saved version at conflict", or "Agent" when an outside client saved it, when the
// draft kept it) and "current" ("Current saved version", when the library holds the memo and it shows otherwise
// than the saved one). The revision also covers the library note's stored checksum, so a change in the layer the
// review does not show still moves it. Fails with "Retained draft has no saved version to compare" when only the
// draft remains.
core::Result<LoadedConflict> build_editing_conflict(RetainedEditingConflict retained);

}  // namespace quillet::documents
