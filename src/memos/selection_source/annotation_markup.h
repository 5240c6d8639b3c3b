// Annotation markup in memo text: the attribute block of an annotation span, the annotation-like fragments that
// are not valid annotations, and unwrapping the spans of one selection.
//
// A selection is anchored in a text layer by spans "[selected text]{#id .memo-annotation ...}" (found by
// memo_files::parse_annotation_spans). After the class the block may hold the attributes data-comment,
// data-comments, data-plan, data-linked-memo and data-linked-annotation, each at most once, each written as a
// blank, the name, "=" and a JSON string. The canonical written form is
//   [inner]{#id .memo-annotation}
// with further attributes appended before the brace as " name=" and the value as a JSON string.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace quillet::memos {

inline constexpr std::string_view kAnnotationClass = ".memo-annotation";

// One attribute of an annotation span, in the order written.
struct AnnotationAttribute {
  std::string name;   // one of the five attribute names
  std::string value;  // the decoded JSON string
  std::size_t start = 0;  // offset into the attribute text of the white space run before the attribute
  std::size_t end = 0;    // offset just after the closing quote; removing start..end removes the attribute
  friend bool operator==(const AnnotationAttribute&, const AnnotationAttribute&) = default;
};

// Parses the attribute text of one span (everything between "{#" and the closing brace; it starts with the id,
// whose form is not tested here). Fails with "Invalid annotation class", "Invalid annotation attribute
// separator", "Unknown annotation attribute", "Annotation attributes require JSON strings", "Unterminated
// annotation attribute", "Duplicate annotation attribute", or the JSON reader's message for a value that does
// not decode.
core::Result<std::vector<AnnotationAttribute>> parse_annotation_attributes(std::string_view attribute_text);

// Copies of the stretches of `text`, in text order, that look like annotation markup (from a "]{" to the end of
// its brace block, or of its line when the block never closes, holding ".memo-annotation") but are no valid
// annotation. A "]{" inside a stretch already reported belongs to that stretch and starts none of its own, so
// the stretches never overlap and together are no longer than the text; an edit inside a stretch changes that
// stretch's copy (candidate validation compares the lists of two texts as multisets). When there are none but
// the spans of one selection disagree (grouping fails), the one string of all spans' attribute texts joined by
// line feeds. Code and raw HTML are never looked at. An empty list: every annotation in the text is valid and
// consistent. Never fails.
std::vector<std::string> find_malformed_annotation_fragments(std::string_view text);

// `text` with every span of `selection_id` unwrapped: its "[" and its "]{...}" removed, its inner text (spans
// nested in it included) kept. Never fails; a text without such spans comes back unchanged.
std::string remove_annotation_markup(std::string_view text, std::string_view selection_id);

}  // namespace quillet::memos
