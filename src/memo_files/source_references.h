// File, image and drawing references in memo Markdown, with the exact byte range where each target is written.
//
// References come from inline links and images, link reference definitions, the src, href, poster and srcset
// attributes of raw HTML, and drawing blocks. Code (code blocks, inline code spans) and the attribute blocks of
// annotation spans are never searched.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "memo_files/annotation_spans.h"

namespace quillet::memo_files {

struct SourceReference {
  std::string target;     // what the reference points to, as the kind of reference defines it
  std::size_t start = 0;  // the half-open byte range of the target as written in the text
  std::size_t end = 0;
  bool image = false;     // shown as an image (Markdown image, image-like HTML attribute, definition an image uses)
  // For a line of a drawing block, the info string of that block (callers that count only some drawing blocks as
  // references decide by it); none for every other kind of reference.
  std::optional<std::string> drawing_info;
  friend bool operator==(const SourceReference&, const SourceReference&) = default;
};

// Every reference of `text` in ascending `start` order, at most one per `start`. Never fails.
std::vector<SourceReference> collect_source_references(std::string_view text);

// The regions of `text` in which no reference is recognised: code, raw HTML when `include_html` is set, and the
// attribute block of every annotation span (from its closing square bracket to just after its closing brace).
RangeSet reference_protected_ranges(std::string_view text, bool include_html);

// The offset of the closing square bracket that matches the first opening square bracket in from..to. Backslashes
// step over the next byte; positions inside `protected_ranges` are jumped over (the first search for the opening
// bracket ignores both).
std::optional<std::size_t> find_label_close(std::string_view text, std::size_t from, std::size_t to,
                                            const RangeSet& protected_ranges);

}  // namespace quillet::memo_files
