#include "memo_files/annotation_spans.h"

#include <algorithm>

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

// Tests the span rules for a closing bracket at `c` whose opening bracket is at `o`; `brace` closes the block that
// follows the bracket (npos when none does).
bool read_span(std::string_view text, std::size_t o, std::size_t c, std::size_t brace, AnnotationSpan* span) {
  if (text.substr(c, 3) != "]{#") return false;
  std::size_t a = c + 3;
  if (a >= text.size() || brace == std::string_view::npos) return false;
  std::string_view attributes = text.substr(a, brace - a);
  // The id runs up to white space, and every byte of it must be an id byte: the first byte that is neither ends
  // the test (so a long block costs no more than its first word).
  std::size_t id_end = 0;
  while (id_end < attributes.size() && is_id_byte(attributes[id_end])) ++id_end;
  if (id_end == 0 || id_end == attributes.size() || white_space_at(attributes, id_end) == 0) return false;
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
  *span = {id, attributes, o, c, brace + 1};
  return true;
}

}  // namespace

RangeSet::RangeSet(std::vector<markdown::Range> ranges) {
  std::erase_if(ranges, [](const markdown::Range& r) { return r.start >= r.end; });
  std::sort(ranges.begin(), ranges.end(),
            [](const markdown::Range& a, const markdown::Range& b) { return a.start < b.start; });
  for (const markdown::Range& r : ranges) {
    if (!union_.empty() && r.start <= union_.back().end) {
      union_.back().end = std::max(union_.back().end, r.end);
    } else {
      union_.push_back(r);
    }
  }
}

bool RangeSet::contains(std::size_t p) const { return skip(p) != p; }

std::size_t RangeSet::skip(std::size_t p) const {
  // The last range that starts at or before `p`; the ranges after it start beyond `p`.
  auto it = std::upper_bound(union_.begin(), union_.end(), p,
                             [](std::size_t at, const markdown::Range& r) { return at < r.start; });
  if (it == union_.begin()) return p;
  --it;
  return p < it->end ? it->end : p;
}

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

std::vector<BraceBlock> find_brace_blocks(std::string_view text) {
  constexpr std::size_t npos = std::string_view::npos;
  // close[s]: the brace that a scan entering position i + 1 in state s stops at (npos: none). Scans that reach one
  // position in one state go on alike, so these three values, filled from the end of the text backwards, answer
  // every block: the scan of a block whose "{" is at i enters i + 1 outside a string.
  enum State { outside, in_string, escaped };
  std::size_t close[3] = {npos, npos, npos};
  std::vector<BraceBlock> blocks;
  for (std::size_t i = text.size(); i-- > 0;) {
    const char c = text[i];
    if (c == '{' && i > 0 && text[i - 1] == ']') blocks.push_back({i - 1, close[outside]});
    // Step back to entering i.
    const std::size_t after_outside = c == '}' ? i : c == '"' ? close[in_string] : close[outside];
    const std::size_t after_in_string = c == '\\' ? close[escaped] : c == '"' ? close[outside] : close[in_string];
    close[escaped] = close[in_string];  // an escaped byte is taken as it is
    close[outside] = after_outside;
    close[in_string] = after_in_string;
  }
  std::reverse(blocks.begin(), blocks.end());
  return blocks;
}

std::vector<AnnotationSpan> parse_annotation_spans(std::string_view text) {
  std::vector<AnnotationSpan> spans;
  if (text.empty()) return spans;
  std::vector<markdown::Range> ranges = protected_markdown_ranges(text, true);
  const std::vector<BraceBlock> blocks = find_brace_blocks(text);
  std::size_t block = 0;  // the first block whose bracket is not behind the scan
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
      while (block < blocks.size() && blocks[block].bracket < pos) ++block;
      const std::size_t brace =
          block < blocks.size() && blocks[block].bracket == pos ? blocks[block].close : std::string_view::npos;
      AnnotationSpan span;
      if (read_span(text, o, pos, brace, &span)) {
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
