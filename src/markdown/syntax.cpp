// Character classes, entities, label normalisation and the link and raw HTML syntax that blocks and inlines share.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "core/text.h"
#include "markdown/internal.h"

namespace quillet::markdown {
namespace {

struct EntityEntry {
  const char* name;
  const char* text;
};
constexpr EntityEntry kEntities[] = {
#include "markdown/html_entities.inc"
};

struct FoldEntry {
  char32_t code;
  const char* folded;
};
constexpr FoldEntry kFolds[] = {
#include "markdown/case_fold.inc"
};

}  // namespace

Options Options::all() {
  Options o;
  o.tables = o.footnotes = o.task_lists = o.heading_attributes = o.metadata_blocks = o.math = o.alerts =
      o.definition_lists = o.wiki_links = true;
  return o;
}

std::string normalize_label(std::string_view label) {
  std::string out;
  out.reserve(label.size());
  bool pending_space = false;
  std::size_t i = 0;
  while (i < label.size()) {
    char c = label[i];
    if (detail::is_ws(c)) {
      pending_space = !out.empty();
      ++i;
      continue;
    }
    if (pending_space) {
      out.push_back(' ');
      pending_space = false;
    }
    const std::optional<core::DecodedChar> d = core::decode_char(label, i);
    if (!d) {
      out.push_back(c);
      ++i;
      continue;
    }
    auto it = std::lower_bound(std::begin(kFolds), std::end(kFolds), d->value,
                               [](const FoldEntry& e, char32_t v) { return e.code < v; });
    if (it != std::end(kFolds) && it->code == d->value) {
      out += it->folded;
    } else {
      out.append(label.substr(i, d->length));
    }
    i += d->length;
  }
  return out;
}

std::string unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\\' && i + 1 < text.size() && detail::is_ascii_punctuation(text[i + 1])) {
      out.push_back(text[i + 1]);
      i += 2;
    } else if (c == '&') {
      std::size_t n = detail::scan_entity(text, i, &out);
      if (n == 0) {
        out.push_back('&');
        ++i;
      } else {
        i += n;
      }
    } else {
      out.push_back(c);
      ++i;
    }
  }
  return out;
}

const ReferenceDefinition* Document::find_definition(std::string_view label) const {
  if (definition_index.empty()) return nullptr;
  auto it = definition_index.find(normalize_label(label));
  return it == definition_index.end() ? nullptr : &definitions[it->second];
}

namespace detail {

bool is_ascii_punctuation(char c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}

// ---- InlineText ----

void InlineText::append(std::string_view source, std::size_t src_start, std::size_t len) {
  if (len == 0) return;
  pieces_.push_back({buf_.size(), src_start, len, len});
  buf_.append(source.substr(src_start, len));
  src_end_ = src_start + len;
}

void InlineText::append_newline(std::size_t src_start, std::size_t src_len) {
  pieces_.push_back({buf_.size(), src_start, 1, src_len});
  buf_.push_back('\n');
  src_end_ = src_start + src_len;
}

std::size_t InlineText::piece_at(std::size_t p) const {
  auto it = std::upper_bound(pieces_.begin(), pieces_.end(), p,
                             [](std::size_t v, const Piece& piece) { return v < piece.buf_start; });
  return static_cast<std::size_t>(it - pieces_.begin()) - 1;
}

std::size_t InlineText::map_start(std::size_t p) const {
  if (pieces_.empty()) return src_end_;
  if (p >= buf_.size()) return src_end_;
  const Piece& piece = pieces_[piece_at(p)];
  return piece.buf_len == piece.src_len ? piece.src_start + (p - piece.buf_start) : piece.src_start;
}

std::size_t InlineText::map_end(std::size_t e) const {
  if (pieces_.empty() || e == 0) return map_start(0);
  std::size_t last = std::min(e, buf_.size()) - 1;
  const Piece& piece = pieces_[piece_at(last)];
  if (piece.buf_len != piece.src_len) return piece.src_start + piece.src_len;
  return piece.src_start + (last - piece.buf_start) + 1;
}

InlineText InlineText::suffix(std::size_t n) const {
  InlineText out;
  out.src_end_ = src_end_;
  for (const Piece& piece : pieces_) {
    std::size_t piece_end = piece.buf_start + piece.buf_len;
    if (piece_end <= n) continue;
    Piece copy = piece;
    if (piece.buf_start < n) {  // only content pieces can be cut
      std::size_t cut = n - piece.buf_start;
      copy.buf_start += cut;
      copy.src_start += cut;
      copy.buf_len -= cut;
      copy.src_len -= cut;
    }
    copy.buf_start -= n;
    out.pieces_.push_back(copy);
  }
  out.buf_ = buf_.substr(std::min(n, buf_.size()));
  return out;
}

// ---- entities ----

std::size_t scan_entity(std::string_view s, std::size_t pos, std::string* out) {
  std::size_t n = s.size();
  if (pos + 2 >= n || s[pos] != '&') return 0;
  std::size_t p = pos + 1;
  if (s[p] == '#') {
    ++p;
    bool hex = false;
    if (p < n && (s[p] == 'x' || s[p] == 'X')) {
      hex = true;
      ++p;
    }
    std::size_t digits_start = p;
    std::uint32_t value = 0;
    std::size_t max_digits = hex ? 6 : 7;
    while (p < n && p - digits_start < max_digits + 1) {
      char c = s[p];
      int d;
      if (is_ascii_digit(c)) {
        d = c - '0';
      } else if (hex && c >= 'a' && c <= 'f') {
        d = c - 'a' + 10;
      } else if (hex && c >= 'A' && c <= 'F') {
        d = c - 'A' + 10;
      } else {
        break;
      }
      value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
      ++p;
    }
    std::size_t count = p - digits_start;
    if (count == 0 || count > max_digits || p >= n || s[p] != ';') return 0;
    if (out) {
      if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)) value = 0xFFFD;
      core::append_utf8(*out, value);
    }
    return p + 1 - pos;
  }
  std::size_t name_start = p;
  while (p < n && is_ascii_alnum(s[p]) && p - name_start <= 32) ++p;
  if (p == name_start || p >= n || s[p] != ';' || !is_ascii_alpha(s[name_start])) return 0;
  std::string_view name = s.substr(name_start, p - name_start);
  auto it = std::lower_bound(std::begin(kEntities), std::end(kEntities), name,
                             [](const EntityEntry& e, std::string_view v) { return std::string_view(e.name) < v; });
  if (it == std::end(kEntities) || std::string_view(it->name) != name) return 0;
  if (out) *out += it->text;
  return p + 1 - pos;
}

// ---- link syntax ----

std::optional<std::size_t> scan_link_label(std::string_view s, std::size_t pos) {
  if (pos >= s.size() || s[pos] != '[') return std::nullopt;
  std::size_t p = pos + 1;
  std::size_t chars = 0;
  while (p < s.size()) {
    char c = s[p];
    if (c == ']') return p + 1;
    if (c == '[') return std::nullopt;
    std::size_t step = (c == '\\' && p + 1 < s.size()) ? 2 : 1;
    for (std::size_t k = 0; k < step; ++k) {
      if ((static_cast<unsigned char>(s[p + k]) & 0xC0) != 0x80) ++chars;
    }
    if (chars > 999) return std::nullopt;
    p += step;
  }
  return std::nullopt;
}

std::optional<ScannedDestination> scan_link_destination(std::string_view s, std::size_t pos, bool allow_empty) {
  std::size_t n = s.size();
  if (pos < n && s[pos] == '<') {
    std::size_t p = pos + 1;
    while (p < n) {
      char c = s[p];
      if (c == '>') return ScannedDestination{pos + 1, p, p + 1};
      if (c == '\n' || c == '\r' || c == '<') return std::nullopt;
      p += (c == '\\' && p + 1 < n && is_ascii_punctuation(s[p + 1])) ? 2 : 1;
    }
    return std::nullopt;
  }
  std::size_t p = pos;
  int depth = 0;
  while (p < n) {
    char c = s[p];
    if (c == '\\' && p + 1 < n && is_ascii_punctuation(s[p + 1])) {
      p += 2;
    } else if (c == '(') {
      if (++depth > 32) return std::nullopt;
      ++p;
    } else if (c == ')') {
      if (depth == 0) break;
      --depth;
      ++p;
    } else if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) {
      break;
    } else {
      ++p;
    }
  }
  if (depth != 0) return std::nullopt;
  if (p == pos && !(allow_empty && p < n && s[p] == ')')) return std::nullopt;
  return ScannedDestination{pos, p, p};
}

std::optional<std::size_t> scan_link_title(std::string_view s, std::size_t pos) {
  std::size_t n = s.size();
  if (pos >= n) return std::nullopt;
  char open = s[pos];
  char close;
  if (open == '"' || open == '\'') {
    close = open;
  } else if (open == '(') {
    close = ')';
  } else {
    return std::nullopt;
  }
  std::size_t p = pos + 1;
  while (p < n) {
    char c = s[p];
    if (c == close) return p + 1;
    if (open == '(' && c == '(') return std::nullopt;
    p += (c == '\\' && p + 1 < n && is_ascii_punctuation(s[p + 1])) ? 2 : 1;
  }
  return std::nullopt;
}

std::size_t skip_spnl(std::string_view s, std::size_t pos) {
  while (pos < s.size() && is_space_or_tab(s[pos])) ++pos;
  if (pos < s.size() && s[pos] == '\n') {
    ++pos;
    while (pos < s.size() && is_space_or_tab(s[pos])) ++pos;
  }
  return pos;
}

// ---- raw HTML ----

namespace {

bool is_html_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::size_t skip_html_ws(std::string_view s, std::size_t p) {
  while (p < s.size() && is_html_ws(s[p])) ++p;
  return p;
}

std::size_t scan_tag_name(std::string_view s, std::size_t p) {
  if (p >= s.size() || !is_ascii_alpha(s[p])) return p;
  ++p;
  while (p < s.size() && (is_ascii_alnum(s[p]) || s[p] == '-')) ++p;
  return p;
}

std::size_t scan_open_tag(std::string_view s, std::size_t pos) {
  std::size_t n = s.size();
  std::size_t p = scan_tag_name(s, pos + 1);
  if (p == pos + 1) return 0;
  for (;;) {
    std::size_t q = skip_html_ws(s, p);
    if (q >= n) return 0;
    if (s[q] == '>') return q + 1 - pos;
    if (s[q] == '/') return (q + 1 < n && s[q + 1] == '>') ? q + 2 - pos : 0;
    if (q == p) return 0;  // an attribute needs white space before it
    char c = s[q];
    if (!(is_ascii_alpha(c) || c == '_' || c == ':')) return 0;
    ++q;
    while (q < n && (is_ascii_alnum(s[q]) || s[q] == '_' || s[q] == '.' || s[q] == ':' || s[q] == '-')) ++q;
    p = q;
    std::size_t r = skip_html_ws(s, q);
    if (r < n && s[r] == '=') {
      r = skip_html_ws(s, r + 1);
      if (r >= n) return 0;
      char v = s[r];
      if (v == '"' || v == '\'') {
        std::size_t close = s.find(v, r + 1);
        if (close == npos) return 0;
        p = close + 1;
      } else {
        std::size_t e = r;
        while (e < n && !is_html_ws(s[e]) && s[e] != '"' && s[e] != '\'' && s[e] != '=' && s[e] != '<' &&
               s[e] != '>' && s[e] != '`') {
          ++e;
        }
        if (e == r) return 0;
        p = e;
      }
    }
  }
}

std::size_t scan_closing_tag(std::string_view s, std::size_t pos) {
  std::size_t p = scan_tag_name(s, pos + 2);
  if (p == pos + 2) return 0;
  p = skip_html_ws(s, p);
  return (p < s.size() && s[p] == '>') ? p + 1 - pos : 0;
}

}  // namespace

std::size_t scan_html_tag(std::string_view s, std::size_t pos) {
  if (pos + 1 >= s.size() || s[pos] != '<') return 0;
  if (s[pos + 1] == '/') return scan_closing_tag(s, pos);
  return scan_open_tag(s, pos);
}

namespace {
// A search for `pat` from `from`; a search that found nothing is remembered so that a later search from a
// position at or after it gives up at once (keeps repeated unterminated openers linear).
std::size_t find_remembered(std::string_view s, std::string_view pat, std::size_t from, std::size_t* none_after) {
  if (none_after && *none_after != npos && from >= *none_after) return npos;
  std::size_t r = s.find(pat, from);
  if (r == npos && none_after) *none_after = std::min(*none_after, from);
  return r;
}
}  // namespace

std::size_t scan_html(std::string_view s, std::size_t pos, HtmlSearchMemo* memo) {
  std::size_t n = s.size();
  auto slot = [&](int i) { return memo ? &memo->none_after[i] : nullptr; };
  if (pos + 1 >= n || s[pos] != '<') return 0;
  char c = s[pos + 1];
  if (c == '/') return scan_closing_tag(s, pos);
  if (is_ascii_alpha(c)) return scan_open_tag(s, pos);
  if (c == '?') {
    std::size_t e = find_remembered(s, "?>", pos + 2, slot(0));
    return e == npos ? 0 : e + 2 - pos;
  }
  if (c != '!') return 0;
  std::string_view rest = s.substr(pos);
  if (rest.starts_with("<!--")) {
    if (rest.starts_with("<!-->")) return 5;
    if (rest.starts_with("<!--->")) return 6;
    std::size_t e = find_remembered(s, "-->", pos + 4, slot(1));
    return e == npos ? 0 : e + 3 - pos;
  }
  if (rest.starts_with("<![CDATA[")) {
    std::size_t e = find_remembered(s, "]]>", pos + 9, slot(2));
    return e == npos ? 0 : e + 3 - pos;
  }
  if (pos + 2 < n && is_ascii_alpha(s[pos + 2])) {
    std::size_t e = find_remembered(s, ">", pos + 2, slot(3));
    return e == npos ? 0 : e + 1 - pos;
  }
  return 0;
}

}  // namespace detail
}  // namespace quillet::markdown
