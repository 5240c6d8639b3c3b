#include "memo_files/annotation_spans.h"

#include "core/text.h"

namespace quillet::memo_files {
namespace {

constexpr std::string_view kClass = ".memo-annotation";

bool is_id_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// The length of the white-space character at `pos`, or 0 when there is none there.
std::size_t white_space_at(std::string_view text, std::size_t pos) {
  auto c = core::decode_char(text, pos);
  return (c && core::is_unicode_white_space(c->value)) ? c->length : 0;
}

// The length of the character that starts at `pos` (1 for a byte that starts no well-formed character).
std::size_t char_length_at(std::string_view text, std::size_t pos) {
  auto c = core::decode_char(text, pos);
  return c ? c->length : 1;
}

// Offset of the brace that closes the attribute block starting at `a`, or npos. A double quote toggles the quoted
// state unless escaped; inside quotes a backslash escapes; a closing brace outside quotes ends the block.
std::size_t find_attribute_close(std::string_view text, std::size_t a) {
  if (text[a] == '}') return std::string_view::npos;
  if (a + 1 >= text.size()) return std::string_view::npos;
  bool quoted = text[a] == '"';
  bool escaped = false;
  for (std::size_t i = a + 1; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      if (!escaped) quoted = !quoted;
      escaped = false;
    } else if (c == '}') {
      if (!quoted) return i;
      escaped = false;
    } else if (c == '\\') {
      escaped = quoted ? !escaped : false;
    } else {
      escaped = false;
    }
  }
  return std::string_view::npos;
}

// Tests the span rules for a closing bracket at `c` whose opening bracket is at `o`.
bool read_span(std::string_view text, std::size_t o, std::size_t c, AnnotationSpan* span) {
  if (text.substr(c, 3) != "]{#") return false;
  std::size_t a = c + 3;
  if (a >= text.size()) return false;
  std::size_t brace = find_attribute_close(text, a);
  if (brace == std::string_view::npos) return false;
  std::string_view attributes = text.substr(a, brace - a);
  if (attributes.empty() || white_space_at(attributes, 0) > 0) return false;
  std::size_t id_end = 0;
  while (id_end < attributes.size() && white_space_at(attributes, id_end) == 0) {
    id_end += char_length_at(attributes, id_end);
  }
  std::string_view id = attributes.substr(0, id_end);
  std::size_t rest = id_end;
  while (rest < attributes.size()) {
    std::size_t w = white_space_at(attributes, rest);
    if (w == 0) break;
    rest += w;
  }
  std::string_view after_id = attributes.substr(rest);
  if (!after_id.starts_with(kClass)) return false;
  if (after_id.size() > kClass.size() && white_space_at(after_id, kClass.size()) == 0) return false;
  for (char ch : id) {
    if (!is_id_byte(ch)) return false;
  }
  *span = {id, attributes, o, c, brace + 1};
  return true;
}

}  // namespace

std::vector<markdown::Range> protected_markdown_ranges(std::string_view text, bool include_html) {
  std::vector<markdown::Range> ranges;
  markdown::Document doc = markdown::parse(text, markdown::Options::all());
  bool in_code_block = false;
  std::size_t code_start = 0;
  for (const markdown::Event& e : doc.events) {
    using markdown::EventType;
    if (e.type == EventType::start && e.element == markdown::Element::code_block) {
      code_start = e.range.start;
      in_code_block = true;
    } else if (e.type == EventType::end && e.element == markdown::Element::code_block) {
      if (in_code_block) ranges.push_back({code_start, e.range.end});
      in_code_block = false;
    } else if (e.type == EventType::code) {
      ranges.push_back(e.range);
    } else if (include_html && (e.type == EventType::html || e.type == EventType::inline_html)) {
      ranges.push_back(e.range);
    }
  }
  return ranges;
}

std::vector<AnnotationSpan> parse_annotation_spans(std::string_view text) {
  std::vector<AnnotationSpan> spans;
  if (text.empty()) return spans;
  std::vector<markdown::Range> ranges = protected_markdown_ranges(text, true);
  std::size_t cursor = 0;
  std::vector<std::size_t> opens;
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (cursor < ranges.size() && ranges[cursor].end <= pos) ++cursor;
    if (cursor < ranges.size() && ranges[cursor].start <= pos) {
      pos = ranges[cursor].end;
      continue;
    }
    char c = text[pos];
    if (c == '[') {
      opens.push_back(pos);
      ++pos;
    } else if (c == '\\') {
      pos += pos + 1 < text.size() ? 1 + char_length_at(text, pos + 1) : 1;
    } else if (c == ']') {
      if (opens.empty()) {
        ++pos;
        continue;
      }
      std::size_t o = opens.back();
      opens.pop_back();
      AnnotationSpan span;
      if (read_span(text, o, pos, &span)) {
        spans.push_back(span);
        pos = span.end;
      } else {
        ++pos;
      }
    } else {
      pos += char_length_at(text, pos);
    }
  }
  return spans;
}

}  // namespace quillet::memo_files
