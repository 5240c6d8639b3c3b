// Turning a request's description of the text to select into a byte range of a memo's Markdown source, and
// writing a selection into the source as annotation spans.
//
// A selection is written as "[" + inline text + "]{#" + id + " .memo-annotation}", or with a nonempty comment
// "]{#" + id + " .memo-annotation data-comment=" + the comment as a JSON string literal + "}". Only inline
// content can carry the markup: a range that covers several paragraphs, headings or table cells becomes one span
// per block, all with the same id, and the bytes of the range between those blocks must be white space. Code,
// raw HTML, list bullets, table delimiters, heading and block markers are never wrapped.
//
// Pure functions over the text they are given; safe from any thread.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "application_api_types/selections/selection_anchors.h"
#include "core/api_error.h"
#include "core/error.h"
#include "markdown/markdown.h"

namespace quillet::memos {

// The byte range (end exclusive) that `target` names in `source`.
//
// A quote is looked for at every character boundary, byte for byte, overlapping occurrences counted apart; it
// must occur exactly once. A range must be nonempty, end within the source and lie on character boundaries.
// Refusals (none retryable):
//   - an empty quote: INVALID_ARGUMENT "Selection quote must be nonempty";
//   - a quote that is absent: VALIDATION_FAILED "Selection quote was not found in the selected source";
//   - a quote found more than once: VALIDATION_FAILED "Selection quote must occur exactly once; choose the
//     intended versioned UTF-8 range";
//   - any other range: INVALID_ARGUMENT "Selection range must be nonempty and respect UTF-8 boundaries".
// The two quote refusals carry an ambiguity report as details: `reason` ("selection_quote_not_found" or
// "selection_quote_ambiguous"), `offset_encoding` "utf8_bytes", `candidate_targets` (the first 8 matches in
// source order, each its range target with up to 64 bytes of source `before` and `after` it, cut at character
// boundaries), `has_more_matches` (a ninth match exists) and `repair_guidance`.
std::expected<markdown::Range, core::ApiError> resolve_selection_target(
    std::string_view source, const application_api_types::SelectionTarget& target);

// `source` with the inline content of [start, end) wrapped as selection `selection_id`, with `comment` as its
// data-comment when it is given and not empty. Checks in this order, failing with the message named:
//   - the id is one or more ASCII letters, digits, "_" or "-": "Invalid selection ID";
//   - start < end, both on character boundaries within the source: "Invalid UTF-8 source range";
//   - no existing annotation span (bracket through closing brace) overlaps the range; touching is allowed:
//     "Selections cannot overlap";
//   - the range covers an inline code span whole or not at all: "Selection splits an inline code span";
//   - the range touches no code block, HTML block or inline HTML: "Selection is inside an opaque source block";
//   - the range holds inline text of some paragraph, heading or table cell, more than line breaks and white
//     space: "Selection has no editable inline content";
//   - every byte of the range outside that inline text is white space: "Selection includes block syntax;
//     target its inline content".
// Each block's share of the range is cut at its trailing line breaks before it is wrapped.
core::Result<std::string> annotate_selection_source(std::string_view source, std::size_t start, std::size_t end,
                                                    std::string_view selection_id,
                                                    std::optional<std::string_view> comment);

// The error operations report for any failure of annotate_selection_source: VALIDATION_FAILED "Selection
// source or comment is malformed, overlapping, or outside editable inline content", not retryable, with
// `repair_guidance` as its only detail. The failure's own text is not shown to the caller; it is logged at
// debug level as "Selection source validation failed: {}".
core::ApiError selection_source_error(const core::Error& failure);

}  // namespace quillet::memos
