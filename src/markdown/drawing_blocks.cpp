#include "markdown/drawing_blocks.h"

#include "core/text.h"
#include "markdown/internal.h"

namespace quillet::markdown {

std::vector<DrawingBlockReference> drawing_block_references(std::string_view markdown) {
  std::vector<DrawingBlockReference> out;
  Document doc = parse(markdown);
  bool in_drawing = false;
  std::string_view info;
  for (const Event& e : doc.events) {
    if (e.type == EventType::start && e.element == Element::code_block) {
      const CodeBlock& block = doc.code_block(e);
      info = block.info;
      std::size_t word_end = 0;
      while (word_end < info.size() && !detail::is_ws(info[word_end])) ++word_end;
      in_drawing = block.fenced && core::equals_ignore_ascii_case(info.substr(0, word_end), "excalidraw");
    } else if (e.type == EventType::end && e.element == Element::code_block) {
      in_drawing = false;
    } else if (in_drawing && e.type == EventType::text) {
      std::string_view piece = markdown.substr(e.range.start, e.range.end - e.range.start);
      std::string_view trimmed = core::trim(piece);
      if (trimmed.empty()) continue;
      std::size_t start = e.range.start + static_cast<std::size_t>(trimmed.data() - piece.data());
      out.push_back({std::string(trimmed), {start, start + trimmed.size()}, std::string(info)});
    }
  }
  return out;
}

}  // namespace quillet::markdown
