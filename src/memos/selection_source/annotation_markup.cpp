#include "memos/selection_source/annotation_markup.h"

#include <algorithm>
#include <array>
#include <optional>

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

std::size_t skip_white_space(std::string_view text, std::size_t pos) {
  while (pos < text.size()) {
    std::size_t w = white_space_at(text, pos);
    if (w == 0) break;
    pos += w;
  }
  return pos;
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
  constexpr std::size_t npos = std::string_view::npos;
  const memo_files::RangeSet opaque(memo_files::protected_markdown_ranges(text, true));
  const std::vector<memo_files::AnnotationSpan> spans = memo_files::parse_annotation_spans(text);
  // Where the class is written: a fragment holds it when the first one at or after its start ends inside it.
  std::vector<std::size_t> classes;
  for (std::size_t p = text.find(kAnnotationClass); p != npos; p = text.find(kAnnotationClass, p + 1)) {
    classes.push_back(p);
  }

  // The candidates come in text order, so the cursors into the spans and the classes only move forward, and one
  // search for a line feed serves every candidate before it.
  auto span = spans.begin();
  auto class_at = classes.begin();
  std::optional<std::size_t> line_end;
  std::size_t reported_end = 0;  // the end of the last fragment reported
  std::vector<std::string> fragments;
  for (const memo_files::BraceBlock& block : memo_files::find_brace_blocks(text)) {
    const std::size_t i = block.bracket;
    if (i < reported_end) continue;  // part of that fragment
    std::size_t backslashes = 0;
    while (backslashes < i && text[i - 1 - backslashes] == '\\') ++backslashes;
    if (backslashes % 2 == 1) continue;
    if (opaque.contains(i)) continue;

    std::size_t end;
    if (block.close != npos) {
      end = block.close + 1;
    } else {
      if (!line_end || *line_end < i) line_end = std::min(text.find('\n', i), text.size());
      end = *line_end;
    }
    while (class_at != classes.end() && *class_at < i) ++class_at;
    if (class_at == classes.end() || *class_at + kAnnotationClass.size() > end) continue;

    // The spans come in the order of their closing brackets.
    while (span != spans.end() && span->close < i) ++span;
    if (span != spans.end() && span->close == i && parse_annotation_attributes(span->attributes)) continue;
    fragments.emplace_back(text.substr(i, end - i));
    reported_end = end;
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
