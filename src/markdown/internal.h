// Pieces shared by the block and inline scanners of the Markdown module.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "markdown/markdown.h"

namespace quillet::markdown::detail {

inline constexpr std::size_t npos = std::string_view::npos;

inline bool is_space_or_tab(char c) { return c == ' ' || c == '\t'; }
inline bool is_line_end(char c) { return c == '\n' || c == '\r'; }
// CommonMark white space for inline purposes: space, tab, line feed, line tabulation, form feed, carriage return.
inline bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
using core::is_ascii_alnum;
using core::is_ascii_alpha;
using core::is_ascii_digit;
bool is_ascii_punctuation(char c);

// The inline content of one leaf block: its lines joined with '\n' into `buf`, with where each piece lies in the
// source. Line endings of the source ("\n", "\r\n" or "\r") all become one '\n' in `buf`.
class InlineText {
 public:
  void append(std::string_view source, std::size_t src_start, std::size_t len);
  void append_newline(std::size_t src_start, std::size_t src_len);
  const std::string& buf() const { return buf_; }
  bool empty() const { return buf_.empty(); }
  // Source offset of the byte at buffer position `p` (p < size) or of the end of the content (p == size).
  std::size_t map_start(std::size_t p) const;
  // Source offset just after the byte at buffer position `e - 1`.
  std::size_t map_end(std::size_t e) const;
  Range map(std::size_t start, std::size_t end) const {
    if (start >= end) {
      std::size_t s = map_start(start);
      return {s, s};
    }
    return {map_start(start), map_end(end)};
  }
  // The buffer without its first `n` bytes (n at a line start).
  InlineText suffix(std::size_t n) const;

 private:
  struct Piece {
    std::size_t buf_start;
    std::size_t src_start;
    std::size_t buf_len;
    std::size_t src_len;
  };
  std::size_t piece_at(std::size_t p) const;
  std::string buf_;
  std::vector<Piece> pieces_;
  std::size_t src_end_ = 0;
};

// Link syntax shared by reference definitions and inline links. Positions index `s`.
// "[label]": returns the position after ']' when a valid label (at most 999 bytes inside, no unescaped bracket)
// starts at `pos`.
std::optional<std::size_t> scan_link_label(std::string_view s, std::size_t pos);
struct ScannedDestination {
  std::size_t raw_start;  // the destination text (inside angle brackets when pointy)
  std::size_t raw_end;
  std::size_t next;       // after the destination (after '>' when pointy)
};
// A link destination at `pos`. A plain destination may be empty only when `allow_empty` is set and ')' follows.
std::optional<ScannedDestination> scan_link_destination(std::string_view s, std::size_t pos, bool allow_empty);
// A link title at `pos` (quoted or parenthesised): returns the position after its closing delimiter.
std::optional<std::size_t> scan_link_title(std::string_view s, std::size_t pos);
// Spaces and tabs with at most one line ending among them.
std::size_t skip_spnl(std::string_view s, std::size_t pos);

// An entity or numeric character reference at `pos` ('&'): its length and, when `out` is given, its text
// appended to `out`. 0 when there is none.
std::size_t scan_entity(std::string_view s, std::size_t pos, std::string* out);

// Remembers, for one text, from where on the terminators of comments, processing instructions, CDATA sections
// and declarations are known to be absent.
struct HtmlSearchMemo {
  std::size_t none_after[4] = {npos, npos, npos, npos};
};
// Raw HTML at `pos` ('<'): the length of an open tag, closing tag, comment, processing instruction, declaration
// or CDATA section, or 0.
std::size_t scan_html(std::string_view s, std::size_t pos, HtmlSearchMemo* memo = nullptr);
// Only an open or closing tag (the kind that starts an HTML block of the seventh kind).
std::size_t scan_html_tag(std::string_view s, std::size_t pos);

// Reference definitions at the start of a paragraph's text: records each into `doc` and returns how many bytes
// of `text` they take (always a whole number of lines).
std::size_t parse_reference_definitions(const InlineText& text, Document& doc);

struct InlineFlags {
  bool task_marker_allowed = false;
};
// Parses the inline content `text` and appends its events to `doc.events`.
void parse_inlines(const InlineText& text, const Options& options, InlineFlags flags, Document& doc);

}  // namespace quillet::markdown::detail
