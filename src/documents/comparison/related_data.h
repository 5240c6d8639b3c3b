// Comparing two versions of a document: what differs in the settings and in the related data (selections,
// selection links and the plans bound to selections), the merged note built from the parts a user picked, the
// attachments its Markdown still needs, and the review fingerprint that names one version by its content.
//
// Pure operations on values in memory: no file, no database, the inputs are never changed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"
#include "documents/codec/document.h"

namespace quillet::documents {

// The comparison value without "selections" and "selectionLinks", and "plans" reduced to the plans that belong to
// the note (any element that is not an object with a string "selection_id"), always an array.
nlohmann::json settings_comparison_value(const Document& document);

// {"plans": the selection-bound plans, "selectionLinks": ..., "selections": ...} of the comparison value, each an
// empty array when absent.
nlohmann::json related_data_value(const Document& document);

// The note merged from the `metadata_source` version ("local" or "remote", exactly), the related data of the
// `related_source` version (the metadata source when absent) and `markdown` as its body. Refusals (ApiErrors): a
// source other than "local" or "remote" is INVALID_ARGUMENT "Choose a document version"; Markdown that is not the
// related version's body, when the related data must come from it, is RELATED_DATA_LOSS "Choose the Markdown and
// related changes together". Related data must come from that version unless no source was named and both
// versions have the same related data.
core::Result<Document> compose_merged_note(const Document& local, const Document& remote,
                                           std::string_view metadata_source,
                                           const std::optional<std::string>& related_source, std::string_view markdown);

// `base` with the "files" entries of `other` whose "filename" occurs in `markdown` and is not yet listed added to
// its "files" (always an array in the result).
core::Result<Document> carry_referenced_attachments(const Document& base, const Document& other,
                                                    std::string_view markdown);

// "review:" + sha256_hex of the canonical compact JSON of {body, format, id, kind, metadata: the comparison value,
// notifications: the document's own or null} for bytes that decode as a document, else "raw:" + sha256_hex of the
// bytes.
std::string review_fingerprint(std::string_view bytes);

// False for a note whose body is blank; otherwise whether the two documents are not equal for review.
bool differs_for_review(const Document& document, const Document& other);

// Compact canonical JSON (keys sorted, document float form) of a value nested at most `max_depth` levels (the
// outermost container is level 1); "JSON value is nested too deeply" otherwise, found without recursion, so a
// value built in memory cannot drive the writer's recursion without bound.
core::Result<std::string> write_compact_bounded(const nlohmann::json& value, std::size_t max_depth);

}  // namespace quillet::documents
