#include "memos/selection_source/annotation_markup.h"

#include <algorithm>
#include <array>

#include "core/json/codec.h"
#include "memo_files/annotation_spans.h"
#include "memos/selection_source/logical_selections.h"
#include "memos/selection_source/scanning.h"

namespace quillet::memos {

namespace {

using selection_scan::is_id_byte;
using selection_scan::white_space_at;

constexpr std::array<std::string_view, 5> kAttributeNames = {"data-comment", "data-comments", "data-plan",
                                                             "data-linked-memo", "data-linked-annotation"};

// The offset of the brace that closes a brace block whose content starts at `from`, or npos. A double quote
// toggles the in-string state unless escaped; inside a string a backslash escapes the next byte, outside it
// does nothing; a closing brace outside a string closes. A double quote at `from` opens a string.
std::size_t find_block_close(std::string_view text, std::size_t from) {
  bool in_string = false;
  bool escaped = false;
  for (std::size_t i = from; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '}') {
      return i;
    }
  }
  return std::string_view::npos;
}

std::size_t skip_white_space(std::string_view text, std::size_t pos) {
  while (pos < text.size()) {
    std::size_t w = white_space_at(text, pos);
    if (w == 0) break;
    pos += w;
  }
  return pos;
}

bool inside(const std::vector<markdown::Range>& ranges, std::size_t pos) {
  // The ranges come in text order and do not overlap.
  auto it = std::upper_bound(ranges.begin(), ranges.end(), pos,
                             [](std::size_t p, const markdown::Range& r) { return p < r.start; });
  if (it == ranges.begin()) return false;
  --it;
  return pos >= it->start && pos < it->end;
}

}  // namespace

core::Result<std::vector<AnnotationAttribute>> parse_annotation_attributes(std::string_view text) {
  std::size_t p = 0;
  while (p < text.size() && white_space_at(text, p) == 0) ++p;
  p = skip_white_space(text, p);
  if (text.substr(p, kAnnotationClass.size()) != kAnnotationClass) return core::fail("Invalid annotation class");
  p += kAnnotationClass.size();

  std::vector<AnnotationAttribute> attributes;
  while (p < text.size()) {
    if (white_space_at(text, p) == 0) return core::fail("Invalid annotation attribute separator");
    const std::size_t start = p;
    p = skip_white_space(text, p);
    if (p == text.size()) break;

    std::size_t name_end = p;
    while (name_end < text.size() && is_id_byte(text[name_end])) ++name_end;
    std::string_view name = text.substr(p, name_end - p);
    if (std::find(kAttributeNames.begin(), kAttributeNames.end(), name) == kAttributeNames.end())
      return core::fail("Unknown annotation attribute");
    if (text.substr(name_end, 2) != "=\"") return core::fail("Annotation attributes require JSON strings");

    const std::size_t open = name_end + 1;
    std::size_t close = std::string_view::npos;
    bool escaped = false;
    for (std::size_t i = open + 1; i < text.size(); ++i) {
      if (text[i] == '\\') {
        escaped = !escaped;
      } else if (text[i] == '"' && !escaped) {
        close = i;
        break;
      } else {
        escaped = false;
      }
    }
    if (close == std::string_view::npos) return core::fail("Unterminated annotation attribute");

    auto value = core::json::decode_text<std::string>(text.substr(open, close + 1 - open));
    if (!value) return core::fail(std::move(value.error().message));
    for (const auto& earlier : attributes) {
      if (earlier.name == name) return core::fail("Duplicate annotation attribute");
    }
    attributes.push_back({std::string(name), std::move(*value), start, close + 1});
    p = close + 1;
  }
  return attributes;
}

std::vector<std::string> find_malformed_annotation_fragments(std::string_view text) {
  const std::vector<markdown::Range> opaque = memo_files::protected_markdown_ranges(text, true);
  const std::vector<memo_files::AnnotationSpan> spans = memo_files::parse_annotation_spans(text);

  std::vector<std::string> fragments;
  for (std::size_t i = text.find("]{"); i != std::string_view::npos; i = text.find("]{", i + 1)) {
    std::size_t backslashes = 0;
    while (backslashes < i && text[i - 1 - backslashes] == '\\') ++backslashes;
    if (backslashes % 2 == 1) continue;
    if (inside(opaque, i)) continue;

    const std::size_t body = i + 2;
    std::size_t end;
    if (body < text.size() && text[body] == '}') {
      end = body + 1;
    } else if (std::size_t brace = find_block_close(text, body); brace != std::string_view::npos) {
      end = brace + 1;
    } else {
      std::size_t line_end = text.find('\n', i);
      end = line_end == std::string_view::npos ? text.size() : line_end;
    }
    std::string_view fragment = text.substr(i, end - i);
    if (fragment.find(kAnnotationClass) == std::string_view::npos) continue;

    // The spans come in the order of their closing brackets.
    auto span = std::lower_bound(spans.begin(), spans.end(), i, [](const auto& s, std::size_t at) { return s.close < at; });
    if (span != spans.end() && span->close == i && parse_annotation_attributes(span->attributes)) continue;
    fragments.emplace_back(fragment);
  }

  if (fragments.empty() && !collect_logical_selections(text)) {
    std::string joined;
    for (std::size_t k = 0; k < spans.size(); ++k) {
      if (k > 0) joined += '\n';
      joined += spans[k].attributes;
    }
    fragments.push_back(std::move(joined));
  }
  return fragments;
}

std::string remove_annotation_markup(std::string_view text, std::string_view selection_id) {
  struct Cut {
    std::size_t start;
    std::size_t end;
  };
  std::vector<Cut> cuts;
  for (const auto& span : memo_files::parse_annotation_spans(text)) {
    if (span.id != selection_id) continue;
    cuts.push_back({span.open, span.open + 1});
    cuts.push_back({span.close, span.end});
  }
  std::stable_sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.start < b.start; });

  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  for (const Cut& cut : cuts) {
    if (cut.start > copied) out.append(text.substr(copied, cut.start - copied));
    copied = std::max(copied, cut.end);
  }
  out.append(text.substr(std::min(copied, text.size())));
  return out;
}

}  // namespace quillet::memos
