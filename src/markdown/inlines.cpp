// Inline content: reference definitions at the start of paragraphs, and the inline scan of a leaf block's text
// (code spans, math, autolinks, raw HTML, links and images with their reference forms, footnote references,
// wiki links, line breaks).
#include <algorithm>
#include <unordered_map>

#include "markdown/internal.h"

namespace quillet::markdown::detail {
namespace {

std::size_t skip_spaces_tabs(std::string_view s, std::size_t p) {
  while (p < s.size() && is_space_or_tab(s[p])) ++p;
  return p;
}

// One definition at `pos`: returns the position after its line (or the end of the text), or 0.
std::size_t parse_one_definition(const InlineText& text, std::size_t pos, Document& doc) {
  std::string_view s = text.buf();
  std::size_t n = s.size();
  auto label_end = scan_link_label(s, pos);
  if (!label_end || *label_end >= n || s[*label_end] != ':') return 0;
  std::string_view raw_label = s.substr(pos + 1, *label_end - pos - 2);
  std::size_t p = skip_spnl(s, *label_end + 1);
  auto dest = scan_link_destination(s, p, false);
  if (!dest) return 0;
  std::size_t before_title = dest->next;
  std::size_t q = skip_spnl(s, before_title);
  std::optional<std::size_t> title_end;
  if (q != before_title) title_end = scan_link_title(s, q);
  std::size_t syntax_end = before_title;
  Range title_inner{0, 0};
  std::size_t line_end = npos;
  if (title_end) {
    std::size_t r = skip_spaces_tabs(s, *title_end);
    if (r == n || s[r] == '\n') {
      syntax_end = *title_end;
      title_inner = {q + 1, *title_end - 1};
      line_end = r;
    }
  }
  if (line_end == npos) {
    std::size_t r = skip_spaces_tabs(s, before_title);
    if (r != n && s[r] != '\n') return 0;
    line_end = r;
  }
  std::string normalized = normalize_label(raw_label);
  if (normalized.empty()) return 0;
  if (!doc.definition_index.contains(normalized)) {
    ReferenceDefinition def;
    def.label = std::string(raw_label);
    def.destination = unescape(s.substr(dest->raw_start, dest->raw_end - dest->raw_start));
    if (title_inner.end > title_inner.start) {
      def.title = unescape(s.substr(title_inner.start, title_inner.end - title_inner.start));
    }
    def.range = text.map(pos, syntax_end);
    def.destination_range = text.map(dest->raw_start, dest->raw_end);
    doc.definition_index.emplace(std::move(normalized), doc.definitions.size());
    doc.definitions.push_back(std::move(def));
  }
  return line_end < n ? line_end + 1 : n;
}

bool is_blank_label(std::string_view label) {
  return std::all_of(label.begin(), label.end(), [](char c) { return is_ws(c); });
}

bool is_scheme_char(char c) { return is_ascii_alnum(c) || c == '+' || c == '.' || c == '-'; }

// "<scheme:...>": the length, or 0.
std::size_t scan_uri_autolink(std::string_view s, std::size_t pos) {
  std::size_t p = pos + 1;
  std::size_t n = s.size();
  if (p >= n || !is_ascii_alpha(s[p])) return 0;
  std::size_t scheme_start = p;
  while (p < n && is_scheme_char(s[p]) && p - scheme_start <= 32) ++p;
  std::size_t scheme_len = p - scheme_start;
  if (scheme_len < 2 || scheme_len > 32 || p >= n || s[p] != ':') return 0;
  ++p;
  while (p < n) {
    auto c = static_cast<unsigned char>(s[p]);
    if (c == '>') return p + 1 - pos;
    if (c == '<' || c <= 0x20 || c == 0x7F) return 0;
    ++p;
  }
  return 0;
}

bool is_email_local_char(char c) {
  return is_ascii_alnum(c) || std::string_view(".!#$%&'*+/=?^_`{|}~-").find(c) != npos;
}

// "<local@domain>": the length, or 0.
std::size_t scan_email_autolink(std::string_view s, std::size_t pos) {
  std::size_t n = s.size();
  std::size_t p = pos + 1;
  while (p < n && is_email_local_char(s[p])) ++p;
  if (p == pos + 1 || p >= n || s[p] != '@') return 0;
  ++p;
  for (;;) {
    std::size_t label_start = p;
    while (p < n && (is_ascii_alnum(s[p]) || s[p] == '-') && p - label_start < 64) ++p;
    std::size_t len = p - label_start;
    if (len == 0 || len > 63 || s[label_start] == '-' || s[p - 1] == '-') return 0;
    if (p < n && s[p] == '.') {
      ++p;
      continue;
    }
    if (p < n && s[p] == '>') return p + 1 - pos;
    return 0;
  }
}

class InlineParser {
 public:
  InlineParser(const InlineText& text, const Options& options, Document& doc)
      : text_(text), s_(text.buf()), n_(s_.size()), opt_(options), doc_(doc), ev_(doc.events) {}

  void run(InlineFlags flags);

 private:
  struct Bracket {
    std::size_t event_index;  // the placeholder text event of "[" or "!["
    std::size_t pos;          // where "[" or "![" is
    bool image;
    bool bracket_after;
    std::size_t seq;
  };

  void begin_text() {
    if (text_start_ == npos) text_start_ = pos_;
  }
  void flush_text(std::size_t end) {
    if (text_start_ != npos && end > text_start_) {
      ev_.push_back({EventType::text, Element::paragraph, text_.map(text_start_, end), 0});
    }
    text_start_ = npos;
  }
  void push(EventType type, std::size_t start, std::size_t end, std::uint32_t data = 0) {
    ev_.push_back({type, Element::paragraph, text_.map(start, end), data});
  }
  void index_backticks();
  void index_dollars();
  bool try_code_span();
  bool try_math();
  bool try_angle();
  bool try_wiki(std::size_t start, bool image);
  void close_bracket();
  std::uint32_t add_link(Link link) {
    doc_.links.push_back(std::move(link));
    return static_cast<std::uint32_t>(doc_.links.size() - 1);
  }
  void merge_text(std::size_t first_event);

  const InlineText& text_;
  std::string_view s_;
  std::size_t n_;
  const Options& opt_;
  Document& doc_;
  std::vector<Event>& ev_;
  std::size_t pos_ = 0;
  std::size_t text_start_ = npos;
  std::vector<Bracket> brackets_;
  std::size_t next_seq_ = 0;
  std::size_t inactive_below_ = 0;  // link openers with a smaller sequence number may not form links
  std::unordered_map<std::size_t, std::vector<std::size_t>> backtick_runs_;  // length -> starts of maximal runs
  std::vector<std::size_t> display_closers_;                                // positions of "$$"
  std::vector<std::size_t> inline_closers_;                                 // positions of a closing "$"
  HtmlSearchMemo memo_;
};

void InlineParser::index_backticks() {
  std::size_t p = 0;
  while (p < n_) {
    if (s_[p] != '`') {
      ++p;
      continue;
    }
    std::size_t start = p;
    while (p < n_ && s_[p] == '`') ++p;
    backtick_runs_[p - start].push_back(start);
  }
}

void InlineParser::index_dollars() {
  for (std::size_t p = 0; p < n_; ++p) {
    if (s_[p] != '$') continue;
    if (p + 1 < n_ && s_[p + 1] == '$') display_closers_.push_back(p);
    bool prev_ok = p > 0 && !is_ws(s_[p - 1]) && s_[p - 1] != '\\' && s_[p - 1] != '$';
    bool next_ok = p + 1 >= n_ || (!is_ascii_digit(s_[p + 1]) && s_[p + 1] != '$');
    if (prev_ok && next_ok) inline_closers_.push_back(p);
  }
}

bool InlineParser::try_code_span() {
  std::size_t p = pos_;
  while (p < n_ && s_[p] == '`') ++p;
  std::size_t len = p - pos_;
  auto it = backtick_runs_.find(len);
  if (it != backtick_runs_.end()) {
    auto close = std::lower_bound(it->second.begin(), it->second.end(), p);
    if (close != it->second.end()) {
      flush_text(pos_);
      push(EventType::code, pos_, *close + len);
      pos_ = *close + len;
      return true;
    }
  }
  begin_text();
  pos_ = p;
  return true;
}

bool InlineParser::try_math() {
  if (pos_ + 1 < n_ && s_[pos_ + 1] == '$') {
    auto close = std::lower_bound(display_closers_.begin(), display_closers_.end(), pos_ + 2);
    if (close != display_closers_.end()) {
      flush_text(pos_);
      push(EventType::display_math, pos_, *close + 2);
      pos_ = *close + 2;
      return true;
    }
    begin_text();
    pos_ += 2;
    return true;
  }
  if (pos_ + 1 < n_ && !is_ws(s_[pos_ + 1])) {
    auto close = std::lower_bound(inline_closers_.begin(), inline_closers_.end(), pos_ + 1);
    if (close != inline_closers_.end()) {
      flush_text(pos_);
      push(EventType::math, pos_, *close + 1);
      pos_ = *close + 1;
      return true;
    }
  }
  begin_text();
  ++pos_;
  return true;
}

bool InlineParser::try_angle() {
  std::size_t len = scan_uri_autolink(s_, pos_);
  bool email = false;
  if (len == 0) {
    len = scan_email_autolink(s_, pos_);
    email = len > 0;
  }
  if (len > 0) {
    flush_text(pos_);
    std::string_view address = s_.substr(pos_ + 1, len - 2);
    Link link;
    link.type = email ? LinkType::email : LinkType::autolink;
    link.destination = email ? "mailto:" + std::string(address) : std::string(address);
    link.text = text_.map(pos_ + 1, pos_ + len - 1);
    link.destination_range = link.text;
    link.label_range = {text_.map_start(pos_), text_.map_start(pos_)};
    std::uint32_t index = add_link(std::move(link));
    Range whole = text_.map(pos_, pos_ + len);
    ev_.push_back({EventType::start, Element::link, whole, index});
    push(EventType::text, pos_ + 1, pos_ + len - 1);
    ev_.push_back({EventType::end, Element::link, whole, index});
    pos_ += len;
    return true;
  }
  len = scan_html(s_, pos_, &memo_);
  if (len > 0) {
    flush_text(pos_);
    push(EventType::inline_html, pos_, pos_ + len);
    pos_ += len;
    return true;
  }
  begin_text();
  ++pos_;
  return true;
}

bool InlineParser::try_wiki(std::size_t start, bool image) {
  std::size_t open = image ? start + 1 : start;  // the first '[' of "[["
  std::size_t p = open + 2;
  while (p < n_ && s_[p] != '[' && s_[p] != ']' && s_[p] != '`' && s_[p] != '<' && s_[p] != '\n') ++p;
  if (p + 1 >= n_ || s_[p] != ']' || s_[p + 1] != ']') return false;
  std::size_t content = open + 2;
  std::size_t bar = s_.substr(content, p - content).find('|');
  std::size_t target_end = bar == npos ? p : content + bar;
  std::size_t ts = content;
  std::size_t te = target_end;
  while (ts < te && is_ws(s_[ts])) ++ts;
  while (te > ts && is_ws(s_[te - 1])) --te;
  if (ts == te) return false;
  std::size_t shown_start = content;
  std::size_t shown_end = target_end;
  if (bar != npos && target_end + 1 < p) {
    shown_start = target_end + 1;
    shown_end = p;
  }
  flush_text(start);
  Link link;
  link.type = LinkType::wiki;
  link.destination = std::string(s_.substr(ts, te - ts));
  link.text = text_.map(shown_start, shown_end);
  link.destination_range = text_.map(ts, te);
  link.label_range = {text_.map_start(start), text_.map_start(start)};
  std::uint32_t index = add_link(std::move(link));
  Range whole = text_.map(start, p + 2);
  Element el = image ? Element::image : Element::link;
  ev_.push_back({EventType::start, el, whole, index});
  push(EventType::text, shown_start, shown_end);
  ev_.push_back({EventType::end, el, whole, index});
  pos_ = p + 2;
  return true;
}

void InlineParser::close_bracket() {
  flush_text(pos_);
  if (brackets_.empty()) {
    begin_text();
    ++pos_;
    return;
  }
  Bracket opener = brackets_.back();
  brackets_.pop_back();
  if (!opener.image && opener.seq < inactive_below_) {
    begin_text();
    ++pos_;
    return;
  }
  std::size_t text_start = opener.pos + (opener.image ? 2 : 1);
  std::size_t after = pos_ + 1;
  Link link;
  std::size_t end = npos;

  if (after < n_ && s_[after] == '(') {
    std::size_t p = skip_spnl(s_, after + 1);
    auto dest = scan_link_destination(s_, p, true);
    if (dest) {
      std::size_t q = skip_spnl(s_, dest->next);
      std::optional<std::size_t> title_end;
      if (q != dest->next) title_end = scan_link_title(s_, q);
      std::size_t r = title_end ? skip_spnl(s_, *title_end) : q;
      if (r < n_ && s_[r] == ')') {
        end = r + 1;
        link.type = LinkType::inline_link;
        link.destination = unescape(s_.substr(dest->raw_start, dest->raw_end - dest->raw_start));
        if (title_end) link.title = unescape(s_.substr(q + 1, *title_end - q - 2));
        link.destination_range = text_.map(dest->raw_start, dest->raw_end);
        link.label_range = {text_.map_start(opener.pos), text_.map_start(opener.pos)};
      }
    }
  }
  if (end == npos && !doc_.definitions.empty()) {
    // After the "]" of a following "[label]" or "[]", or npos. Brackets around nothing but white space are no
    // label (a label needs a character that is not white space): "[r][ ]" is the shortcut "[r]" and text.
    std::size_t label_end = npos;
    if (after < n_ && s_[after] == '[') {
      const std::optional<std::size_t> e = scan_link_label(s_, after);
      if (e && (*e - after == 2 || !is_blank_label(s_.substr(after + 1, *e - after - 2)))) label_end = *e;
    }
    std::size_t label_start = npos;
    std::size_t label_stop = npos;
    LinkType type = LinkType::shortcut;
    if (label_end != npos && label_end - after > 2) {
      label_start = after + 1;
      label_stop = label_end - 1;
      type = LinkType::reference;
    } else if (!opener.bracket_after) {
      label_start = text_start;
      label_stop = pos_;
      type = label_end != npos ? LinkType::collapsed : LinkType::shortcut;
    }
    if (label_start != npos && label_stop - label_start <= 999 * 4) {
      std::string_view label = s_.substr(label_start, label_stop - label_start);
      if (const ReferenceDefinition* def = doc_.find_definition(label)) {
        end = type == LinkType::shortcut ? after : label_end;
        link.type = type;
        link.destination = def->destination;
        link.title = def->title;
        link.destination_range = def->destination_range;
        link.label = std::string(label);
        link.label_range = text_.map(label_start, label_stop);
      }
    }
  }
  if (end == npos) {
    begin_text();
    ++pos_;
    return;
  }
  link.text = text_.map(text_start, pos_);
  Element el = opener.image ? Element::image : Element::link;
  std::uint32_t index = add_link(std::move(link));
  Range whole = text_.map(opener.pos, end);
  Event& start = ev_[opener.event_index];
  start = {EventType::start, el, whole, index};
  ev_.push_back({EventType::end, el, whole, index});
  if (!opener.image) inactive_below_ = next_seq_;
  pos_ = end;
}

void InlineParser::merge_text(std::size_t first_event) {
  std::size_t out = first_event;
  for (std::size_t i = first_event; i < ev_.size(); ++i) {
    if (out > first_event && ev_[i].type == EventType::text && ev_[out - 1].type == EventType::text &&
        ev_[out - 1].range.end == ev_[i].range.start) {
      ev_[out - 1].range.end = ev_[i].range.end;
      continue;
    }
    ev_[out++] = ev_[i];
  }
  ev_.resize(out);
}

void InlineParser::run(InlineFlags flags) {
  std::size_t first_event = ev_.size();
  index_backticks();
  if (opt_.math) index_dollars();
  if (flags.task_marker_allowed && n_ >= 4 && s_[0] == '[' && (s_[1] == ' ' || s_[1] == 'x' || s_[1] == 'X') &&
      s_[2] == ']' && is_ws(s_[3])) {
    push(EventType::task_marker, 0, 3, s_[1] == ' ' ? 0 : 1);
    pos_ = 3;
  }
  while (pos_ < n_) {
    char c = s_[pos_];
    switch (c) {
      case '\n': {
        std::size_t sp = pos_;
        std::size_t floor = text_start_ == npos ? pos_ : text_start_;
        while (sp > floor && s_[sp - 1] == ' ') --sp;
        flush_text(sp);
        if (pos_ - sp >= 2) {
          push(EventType::hard_break, sp, pos_ + 1);
        } else {
          push(EventType::soft_break, pos_, pos_ + 1);
        }
        ++pos_;
        break;
      }
      case '\\':
        if (pos_ + 1 < n_ && s_[pos_ + 1] == '\n') {
          flush_text(pos_);
          push(EventType::hard_break, pos_, pos_ + 2);
          pos_ += 2;
        } else {
          begin_text();
          pos_ += (pos_ + 1 < n_ && is_ascii_punctuation(s_[pos_ + 1])) ? 2 : 1;
        }
        break;
      case '`':
        try_code_span();
        break;
      case '$':
        if (opt_.math) {
          try_math();
        } else {
          begin_text();
          ++pos_;
        }
        break;
      case '<':
        try_angle();
        break;
      case '[':
      case '!': {
        bool image = c == '!';
        std::size_t open = image ? pos_ + 1 : pos_;
        if (open >= n_ || s_[open] != '[') {
          begin_text();
          ++pos_;
          break;
        }
        if (opt_.footnotes && !image && open + 1 < n_ && s_[open + 1] == '^') {
          std::size_t p = open + 2;
          while (p < n_ && s_[p] != ']' && s_[p] != '[' && !is_ws(s_[p]) && p - open < 1000) ++p;
          if (p > open + 2 && p < n_ && s_[p] == ']') {
            flush_text(pos_);
            push(EventType::footnote_reference, pos_, p + 1);
            pos_ = p + 1;
            break;
          }
        }
        if (opt_.wiki_links && open + 1 < n_ && s_[open + 1] == '[' && try_wiki(pos_, image)) break;
        flush_text(pos_);
        if (!brackets_.empty()) brackets_.back().bracket_after = true;
        brackets_.push_back({ev_.size(), pos_, image, false, next_seq_++});
        push(EventType::text, pos_, open + 1);
        pos_ = open + 1;
        break;
      }
      case ']':
        close_bracket();
        break;
      default: {
        begin_text();
        ++pos_;
        while (pos_ < n_) {
          char d = s_[pos_];
          if (d == '\n' || d == '\\' || d == '`' || d == '$' || d == '<' || d == '[' || d == '!' || d == ']') break;
          ++pos_;
        }
        break;
      }
    }
  }
  flush_text(n_);
  merge_text(first_event);
}

}  // namespace

std::size_t parse_reference_definitions(const InlineText& text, Document& doc) {
  std::size_t pos = 0;
  std::string_view s = text.buf();
  while (pos < s.size() && s[pos] == '[') {
    std::size_t next = parse_one_definition(text, pos, doc);
    if (next == 0) break;
    pos = next;
  }
  return pos;
}

void parse_inlines(const InlineText& text, const Options& options, InlineFlags flags, Document& doc) {
  InlineParser parser(text, options, doc);
  parser.run(flags);
}

}  // namespace quillet::markdown::detail
