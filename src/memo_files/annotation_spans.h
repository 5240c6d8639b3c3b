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

// The annotation spans of `text` in the order of their closing brackets. The views point into `text`. Never fails.
std::vector<AnnotationSpan> parse_annotation_spans(std::string_view text);

}  // namespace quillet::memo_files
