// Saved previous versions under the store's "recovery/" area, reviewed as "previous:" conflicts.
#pragma once

#include <optional>
#include <string>

#include "core/error.h"
#include "core/json/codec.h"
#include "documents/codec/document.h"
#include "documents/conflicts/loaded_conflict.h"

namespace quillet::documents {

// The owner of a previous version: its document kind and id.
struct PreviousIdentity {
  std::string kind;
  std::string id;
  bool operator==(const PreviousIdentity&) const = default;
};
// Closed record: both fields required, nothing else.
const core::json::RecordSpec& describe(const PreviousIdentity*);

// The canonical JSON text {"kind":<kind>,"id":<id>}: compact, `kind` first, strings with the standard escapes.
std::string encode_previous_identity(const PreviousIdentity& identity);
// "previous:" followed by base64url without padding of the canonical JSON text.
std::string previous_conflict_id(const PreviousIdentity& identity);

// The review of a previous version against the live document of the same kind and id, as
// load_previous_comparison pairs them: variant "local" ("This device") is the live document, variant "previous"
// ("Previous saved version") the previous version. `modified` (the previous version's modification time) enters
// the revision. Fails with the owner refusals of owner_of_reviewed_document and with the encoder's error.
core::Result<LoadedConflict> build_previous_version_conflict(Document current, Document previous,
                                                             const std::optional<std::string>& modified);

}  // namespace quillet::documents
