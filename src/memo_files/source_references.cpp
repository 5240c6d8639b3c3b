#include "memo_files/source_references.h"

#include <map>
#include <set>

#include "core/text.h"
#include "markdown/drawing_blocks.h"

namespace quillet::memo_files {
namespace {

using markdown::Range;

// An inline destination names something unless it is empty and written without angle brackets ("[a]()").
bool names_something(std::string_view text, Range destination) {
  return destination.start < destination.end || (destination.start > 0 && text[destination.start - 1] == '<');
}

bool is_html_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
using core::is_ascii_digit;
using core::equals_ignore_ascii_case;

// Reads the srcset value at value_start..value_end and records each candidate URL.
void read_srcset(std::string_view text, std::size_t value_start, std::size_t value_end, bool image,
                 std::vector<SourceReference>* out) {
  std::size_t p = value_start;
  for (;;) {
    while (p < value_end && (is_html_space(text[p]) || text[p] == ',')) ++p;
    if (p >= value_end) return;
    std::size_t url_start = p;
    while (p < value_end && !is_html_space(text[p])) ++p;
    std::size_t url_end = p;
    bool dropped = false;
    while (url_end > url_start && text[url_end - 1] == ',') {
      --url_end;
      dropped = true;
    }
    out->push_back({std::string(text.substr(url_start, url_end - url_start)), url_start, url_end, image, std::nullopt});
    if (dropped) {
      p = url_end;
      continue;
    }
    // Skip the descriptor up to the next comma outside parentheses.
    int depth = 0;
    std::size_t q = url_end;
    bool found = false;
    for (; q < value_end; ++q) {
      char c = text[q];
      if (c == '(') {
        ++depth;
      } else if (c == ')') {
        if (depth > 0) --depth;
      } else if (c == ',' && depth == 0) {
        found = true;
        break;
      }
    }
    if (!found) return;
    p = q;
  }
}

// Scans one run of raw HTML s..e for URL-bearing attributes.
void scan_html_run(std::string_view text, std::size_t s, std::size_t e, std::vector<SourceReference>* out) {
  std::size_t pos = s;
  while (pos < e) {
    std::size_t i = text.find('<', pos);
    if (i == std::string_view::npos || i >= e) return;
    if (e - i >= 4 && text.substr(i, 4) == "<!--") {
      std::size_t f = text.substr(0, e).find("-->", i + 4);
      if (f == std::string_view::npos) return;
      pos = f + 3;
      continue;
    }
    if (!(i + 1 < e && is_ascii_letter(text[i + 1]))) {
      pos = i + 1;
      continue;
    }
    std::size_t n = i + 1;
    while (n < e && (is_ascii_letter(text[n]) || is_ascii_digit(text[n]) || text[n] == ':' || text[n] == '-')) ++n;
    std::string_view name = text.substr(i + 1, n - i - 1);
    if (equals_ignore_ascii_case(name, "script") || equals_ignore_ascii_case(name, "style") ||
        equals_ignore_ascii_case(name, "title") || equals_ignore_ascii_case(name, "textarea")) {
      // The closing tag, compared without regard to ASCII case (searched in place: no copy of the run).
      std::string pattern = "</" + core::ascii_lowercase(name);
      std::size_t f = n;
      while (f + pattern.size() <= e && !equals_ignore_ascii_case(text.substr(f, pattern.size()), pattern)) ++f;
      if (f + pattern.size() > e) return;
      pos = f + pattern.size();
      continue;
    }
    bool is_img = equals_ignore_ascii_case(name, "img");
    bool is_source = equals_ignore_ascii_case(name, "source");
    std::size_t p = n;
    bool tag_ended = false;
    while (p < e) {
      while (p < e && (is_html_space(text[p]) || text[p] == '/')) ++p;
      if (p >= e) return;
      if (text[p] == '>') {
        pos = p + 1;
        tag_ended = true;
        break;
      }
      std::size_t name_start = p;
      while (p < e && !is_html_space(text[p]) && text[p] != '"' && text[p] != '\'' && text[p] != '/' &&
             text[p] != '=' && text[p] != '>') {
        ++p;
      }
      if (p == name_start) {
        ++p;  // a quote or an equals sign with no name before it
        continue;
      }
      std::string_view attr = text.substr(name_start, p - name_start);
      std::size_t q = p;
      while (q < e && is_html_space(text[q])) ++q;
      if (q >= e || text[q] != '=') {
        p = q;
        continue;
      }
      ++q;
      while (q < e && is_html_space(text[q])) ++q;
      std::size_t value_start;
      std::size_t value_end;
      if (q < e && (text[q] == '"' || text[q] == '\'')) {
        char quote = text[q];
        value_start = q + 1;
        value_end = value_start;
        while (value_end < e && text[value_end] != quote) ++value_end;
        p = value_end < e ? value_end + 1 : e;
      } else {
        value_start = q;
        value_end = q;
        while (value_end < e && !is_html_space(text[value_end]) && text[value_end] != '>') ++value_end;
        p = value_end;
      }
      bool src = equals_ignore_ascii_case(attr, "src");
      bool poster = equals_ignore_ascii_case(attr, "poster");
      if (src || poster || equals_ignore_ascii_case(attr, "href")) {
        out->push_back({std::string(text.substr(value_start, value_end - value_start)), value_start, value_end,
                        poster || (is_img && src), std::nullopt});
      } else if (equals_ignore_ascii_case(attr, "srcset")) {
        read_srcset(text, value_start, value_end, is_img || is_source, out);
      }
    }
    if (!tag_ended) return;
  }
}

}  // namespace

RangeSet reference_protected_ranges(std::string_view text, bool include_html) {
  std::vector<Range> ranges = protected_markdown_ranges(text, include_html);
  for (const AnnotationSpan& span : parse_annotation_spans(text)) ranges.push_back({span.close, span.end});
  return RangeSet(std::move(ranges));
}

std::optional<std::size_t> find_label_close(std::string_view text, std::size_t from, std::size_t to,
                                            const RangeSet& protected_ranges) {
  to = std::min(to, text.size());
  std::size_t i = from;
  if (from < to) {
    std::size_t open = text.substr(0, to).find('[', from);
    if (open == std::string_view::npos) return std::nullopt;
    i = open;
  }
  long depth = 0;
  while (i < to) {
    if (std::size_t skip = protected_ranges.skip(i); skip != i) {
      i = skip;
      continue;
    }
    char c = text[i];
    if (c == '\\') {
      i += 2;
    } else if (c == '[') {
      ++depth;
      ++i;
    } else if (c == ']') {
      --depth;
      if (depth == 0) return i;
      ++i;
    } else {
      ++i;
    }
  }
  return std::nullopt;
}

std::vector<SourceReference> collect_source_references(std::string_view text) {
  if (text.empty()) return {};
  // 1. Protected ranges: code, and the attribute block of every annotation span.
  const RangeSet protected_ranges = reference_protected_ranges(text, false);

  // 2. One parse serves both walks: the scan is deterministic, so a second parse would give the same events.
  markdown::Document doc = markdown::parse(text, markdown::Options::all());

  // 3. Definitions that images use.
  std::set<std::size_t> image_definitions;
  for (const markdown::Event& e : doc.events) {
    if (e.type != markdown::EventType::start || e.element != markdown::Element::image) continue;
    if (protected_ranges.contains(e.range.start)) continue;
    const markdown::Link& link = doc.link(e);
    if (link.label.empty()) continue;
    if (const markdown::ReferenceDefinition* def = doc.find_definition(link.label)) {
      image_definitions.insert(def->range.start);
    }
  }

  // 4. Reference definitions, where the scanner found their destinations.
  std::vector<SourceReference> definitions;
  for (const markdown::ReferenceDefinition& def : doc.definitions) {
    if (protected_ranges.contains(def.range.start)) continue;
    const Range range = def.destination_range;
    definitions.push_back({def.destination, range.start, range.end, image_definitions.contains(def.range.start),
                           std::nullopt});
  }

  // 5. Inline links and images (where the scanner found their destinations: on continuation lines the range
  // leaves out the container's markers), and runs of raw HTML.
  std::vector<SourceReference> inline_refs;
  std::vector<Range> html_runs;
  for (const markdown::Event& e : doc.events) {
    using markdown::EventType;
    bool html = e.type == EventType::html || e.type == EventType::inline_html;
    bool link = e.type == EventType::start && (e.element == markdown::Element::link || e.element == markdown::Element::image);
    if (!html && !link) continue;
    if (protected_ranges.contains(e.range.start)) continue;
    if (html) {
      if (!html_runs.empty() && html_runs.back().end == e.range.start) {
        html_runs.back().end = e.range.end;
      } else {
        html_runs.push_back(e.range);
      }
      continue;
    }
    const markdown::Link& l = doc.link(e);
    if (l.type != markdown::LinkType::inline_link || !names_something(text, l.destination_range)) continue;
    inline_refs.push_back({l.destination, l.destination_range.start, l.destination_range.end,
                           e.element == markdown::Element::image, std::nullopt});
  }

  // 6. URL-bearing attributes of raw HTML.
  std::vector<SourceReference> html_refs;
  for (const Range& run : html_runs) scan_html_run(text, run.start, run.end, &html_refs);

  // 7. Drawing blocks.
  std::vector<SourceReference> drawing_refs;
  for (const markdown::DrawingBlockReference& d : markdown::drawing_block_references(text)) {
    drawing_refs.push_back({d.text, d.range.start, d.range.end, false, d.info});
  }

  // 8. One reference per start offset; later kinds replace earlier ones.
  std::map<std::size_t, SourceReference> by_start;
  for (auto* list : {&definitions, &inline_refs, &html_refs, &drawing_refs}) {
    for (SourceReference& r : *list) by_start.insert_or_assign(r.start, std::move(r));
  }
  std::vector<SourceReference> out;
  out.reserve(by_start.size());
  for (auto& [start, ref] : by_start) out.push_back(std::move(ref));
  return out;
}

}  // namespace quillet::memo_files
