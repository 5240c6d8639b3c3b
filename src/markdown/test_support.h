// Helpers shared by the Markdown scanner's tests: a readable summary of the events that carry ranges, and checks of
// the structural invariants every event list must keep.
#pragma once

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

#include "markdown/markdown.h"

namespace quillet::markdown::test_support {

// summarize: one line per range-bearing construct, with the exact source slice it covers, e.g.
//   link "[a](b)" -> "b" @ "b"
//   code "`x`"
//   definition "[r]: /u" -> "/u" @ "/u"
// Line endings inside slices are shown as \n.
//
// check_invariants: empty when the events are well formed: ranges inside the text and ordered, starts and ends
// paired, children inside their parents, and the first and last bytes of links, images, code spans, math and raw
// HTML what they must be.

inline std::string show(std::string_view text, Range r) {
  std::string out;
  for (char c : text.substr(r.start, r.end - r.start)) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out.push_back(c);
    }
  }
  return "\"" + out + "\"";
}

inline const char* element_name(Element e) {
  static const char* names[] = {"paragraph", "heading", "block_quote", "code_block", "html_block", "list", "item",
                                "footnote_definition", "table", "table_head", "table_row", "table_cell",
                                "metadata_block", "definition_list", "definition_title", "definition", "link",
                                "image"};
  return names[static_cast<int>(e)];
}

inline std::vector<std::string> summarize(std::string_view text, const Document& doc) {
  std::vector<std::string> out;
  for (const Event& e : doc.events) {
    switch (e.type) {
      case EventType::start:
        if (e.element == Element::link || e.element == Element::image) {
          const Link& l = doc.link(e);
          out.push_back(fmt::format("{} {} -> \"{}\" @ {}", element_name(e.element), show(text, e.range), l.destination,
                                    show(text, l.destination_range)));
        } else if (e.element == Element::code_block || e.element == Element::html_block ||
                   e.element == Element::table || e.element == Element::metadata_block ||
                   e.element == Element::footnote_definition) {
          out.push_back(fmt::format("{} {}", element_name(e.element), show(text, e.range)));
        }
        break;
      case EventType::code:
        out.push_back("code " + show(text, e.range));
        break;
      case EventType::math:
        out.push_back("math " + show(text, e.range));
        break;
      case EventType::display_math:
        out.push_back("display_math " + show(text, e.range));
        break;
      case EventType::html:
        out.push_back("html " + show(text, e.range));
        break;
      case EventType::inline_html:
        out.push_back("inline_html " + show(text, e.range));
        break;
      case EventType::footnote_reference:
        out.push_back("footnote_reference " + show(text, e.range));
        break;
      case EventType::task_marker:
        out.push_back("task_marker " + show(text, e.range));
        break;
      default:
        break;
    }
  }
  for (const ReferenceDefinition& d : doc.definitions) {
    out.push_back(fmt::format("definition {} -> \"{}\" @ {}", show(text, d.range), d.destination,
                              show(text, d.destination_range)));
  }
  return out;
}

inline std::string check_invariants(std::string_view text, const Document& doc) {
  std::vector<const Event*> open;
  std::size_t last_start = 0;
  for (std::size_t i = 0; i < doc.events.size(); ++i) {
    const Event& e = doc.events[i];
    auto where = [&] { return fmt::format("event {} {}", i, show(text, {e.range.start, std::min(e.range.end, text.size())})); };
    if (e.range.start > e.range.end || e.range.end > text.size()) return "range outside the text at " + where();
    if (e.type != EventType::end) {
      if (e.range.start < last_start) return "starts go backwards at " + where();
      last_start = e.range.start;
    }
    if (!open.empty() && e.type != EventType::end) {
      const Event& parent = *open.back();
      if (e.range.start < parent.range.start || e.range.end > parent.range.end) return "outside its parent at " + where();
    }
    std::string_view slice = text.substr(e.range.start, e.range.end - e.range.start);
    switch (e.type) {
      case EventType::start:
        if (e.element == Element::link || e.element == Element::image) {
          const Link& l = doc.link(e);
          bool image = e.element == Element::image;
          if (l.type == LinkType::autolink || l.type == LinkType::email) {
            if (!slice.starts_with("<") || !slice.ends_with(">")) return "autolink edges at " + where();
          } else if (!slice.starts_with(image ? "![" : "[")) {
            return "link start at " + where();
          } else if (l.type == LinkType::inline_link && !slice.ends_with(")")) {
            return "inline link end at " + where();
          } else if (l.type != LinkType::inline_link && !slice.ends_with("]")) {
            return "reference link end at " + where();
          }
          if (l.destination_range.end > text.size() || l.text.end > text.size()) return "link parts at " + where();
        }
        open.push_back(&e);
        break;
      case EventType::end:
        if (open.empty() || open.back()->element != e.element || open.back()->range != e.range) {
          return "unpaired end at " + where();
        }
        open.pop_back();
        break;
      case EventType::code:
        if (slice.size() < 2 || slice.front() != '`' || slice.back() != '`') return "code span edges at " + where();
        break;
      case EventType::math:
      case EventType::display_math:
        if (slice.size() < 2 || slice.front() != '$' || slice.back() != '$') return "math edges at " + where();
        break;
      case EventType::inline_html:
        if (slice.size() < 3 || slice.front() != '<' || slice.back() != '>') return "inline HTML edges at " + where();
        break;
      default:
        break;
    }
  }
  if (!open.empty()) return "unclosed element";
  for (const ReferenceDefinition& d : doc.definitions) {
    if (d.range.end > text.size() || text[d.range.start] != '[') return "definition range " + show(text, d.range);
  }
  return {};
}

}  // namespace quillet::markdown::test_support
