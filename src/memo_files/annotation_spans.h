// Selection anchors written in memo Markdown: "[selected text]{#id .memo-annotation ...}".
//
// A span is an opening square bracket, the selected text, a closing square bracket, then "{#", the selection id,
// white space, the class ".memo-annotation", optionally white space and further attribute text, and a closing
// brace. Spans are not recognised inside code (code blocks, inline code spans) or raw HTML.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "markdown/markdown.h"

namespace quillet::memo_files {

struct AnnotationSpan {
  std::string_view id;          // the selection id (a slice of the text)
  std::string_view attributes;  // everything between "{#" and the closing brace; begins with the id
  std::size_t open = 0;         // offset of the opening square bracket
  std::size_t close = 0;        // offset of the closing square bracket; the selected text is open + 1 .. close
  std::size_t end = 0;          // offset just after the closing brace
};

// The byte ranges of the code in `text`, in document order: each code block (fenced or indented) from its start to
// its end, each inline code span with its backticks and, when `include_html` is set, each line of an HTML block and
// each piece of inline HTML. The text is read with every Markdown extension on.
std::vector<markdown::Range> protected_markdown_ranges(std::string_view text, bool include_html);

// A set of byte ranges kept as their sorted union, so that looking a position up takes logarithmic time whatever
// the number of ranges; the ranges may come in any order and overlap.
class RangeSet {
 public:
  RangeSet() = default;
  explicit RangeSet(std::vector<markdown::Range> ranges);
  // Whether one of the ranges holds `p`.
  bool contains(std::size_t p) const;
  // The first position at or after `p` that none of the ranges holds.
  std::size_t skip(std::size_t p) const;
  // The union: sorted, neither overlapping nor touching, none empty.
  const std::vector<markdown::Range>& ranges() const { return union_; }

 private:
  std::vector<markdown::Range> union_;
};

// The annotation spans of `text` in the order of their closing brackets. The views point into `text`. Never fails.
// Linear in the length of the text.
std::vector<AnnotationSpan> parse_annotation_spans(std::string_view text);

// One "]{" of a text and the brace that closes the block its "{" opens.
struct BraceBlock {
  std::size_t bracket = 0;  // offset of the "]"
  std::size_t close = 0;    // offset of the closing brace, or npos when the text ends before one
};

// Every "]{" of `text` in text order (escapes, code and HTML not considered), each with the brace that closes its
// block: the first "}" after the "{" that lies outside a string. A double quote opens a string; inside it a
// backslash escapes the next byte and an unescaped double quote closes it. One backward pass over the text finds
// the closes of all blocks, however many blocks there are and however far each reaches.
std::vector<BraceBlock> find_brace_blocks(std::string_view text);

}  // namespace quillet::memo_files
