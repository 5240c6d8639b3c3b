// File references written inside drawing code blocks of Markdown.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "markdown/markdown.h"

namespace quillet::markdown {

struct DrawingBlockReference {
  std::string text;  // one line of the block's content, white space trimmed
  Range range;       // where that trimmed text is written
  std::string info;  // the info string of the block the line is in, as the parser resolved it
};

// Every non-blank line inside a fenced code block whose info string's first word is "excalidraw" in any letter
// case, in document order, trimmed of Unicode white space, with the range of the trimmed text and the block's info
// string. The text is read as plain CommonMark (no extensions). Never fails.
std::vector<DrawingBlockReference> drawing_block_references(std::string_view markdown);

}  // namespace quillet::markdown
