// Block structure: reads the text line by line into a tree of containers and leaf blocks (the CommonMark block
// algorithm: match the open containers, start new blocks, add the rest of the line), then walks the tree and emits
// the events, parsing the inline content of each leaf on the way.
#include <array>
#include <utility>

#include "core/text.h"
#include "markdown/internal.h"

namespace quillet::markdown {
namespace {

using namespace detail;

enum class BlockType : std::uint8_t {
  document,
  block_quote,
  list,
  item,
  footnote_definition,
  definition_list,
  definition,
  paragraph,
  definition_title,
  heading,
  thematic_break,
  code_block,
  html_block,
  table,
  metadata_block,
};

struct LineSeg {
  std::size_t start;    // content start
  std::size_t end;      // content end (before the line ending)
  std::size_t eol_end;  // after the line ending
};

struct Block {
  BlockType type = BlockType::document;
  int parent = -1;
  std::vector<int> children;
  bool open = true;
  bool removed = false;
  std::size_t depth = 0;
  Range range;
  std::vector<LineSeg> lines;
  std::size_t opened_line = 0;
  // lists and items (columns)
  bool ordered = false;
  char marker = 0;  // bullet character or ordered delimiter
  std::size_t marker_offset = 0;
  std::size_t padding = 0;
  // headings
  std::uint32_t level = 0;
  // code blocks
  bool fenced = false;
  char fence_char = 0;
  std::size_t fence_length = 0;
  std::size_t fence_offset = 0;
  std::uint32_t code_index = 0;
  // HTML blocks
  int html_type = 0;
  // tables
  std::size_t columns = 0;
};

bool is_container(BlockType t) {
  switch (t) {
    case BlockType::document:
    case BlockType::block_quote:
    case BlockType::list:
    case BlockType::item:
    case BlockType::footnote_definition:
    case BlockType::definition_list:
    case BlockType::definition:
      return true;
    default:
      return false;
  }
}

bool can_contain(BlockType parent, BlockType child) {
  switch (parent) {
    case BlockType::document:
    case BlockType::block_quote:
    case BlockType::item:
    case BlockType::footnote_definition:
    case BlockType::definition:
      return child != BlockType::item && child != BlockType::definition && child != BlockType::definition_title;
    case BlockType::list:
      return child == BlockType::item;
    case BlockType::definition_list:
      return child == BlockType::definition || child == BlockType::definition_title;
    default:
      return false;
  }
}

constexpr std::array<std::string_view, 62> kBlockTags = {
    "address",  "article",  "aside",      "base",     "basefont", "blockquote", "body",     "caption",
    "center",   "col",      "colgroup",   "dd",       "details",  "dialog",     "dir",      "div",
    "dl",       "dt",       "fieldset",   "figcaption", "figure", "footer",     "form",     "frame",
    "frameset", "h1",       "h2",         "h3",       "h4",       "h5",         "h6",       "head",
    "header",   "hr",       "html",       "iframe",   "legend",   "li",         "link",     "main",
    "menu",     "menuitem", "nav",        "noframes", "ol",       "optgroup",   "option",   "p",
    "param",    "search",   "section",    "summary",  "table",    "tbody",      "td",       "tfoot",
    "th",       "thead",    "title",      "tr",       "track",    "ul"};

bool contains_ignore_case(std::string_view hay, std::string_view needle) {
  if (needle.size() > hay.size()) return false;
  for (std::size_t i = 0; i + needle.size() <= hay.size(); ++i) {
    if (core::equals_ignore_ascii_case(hay.substr(i, needle.size()), needle)) return true;
  }
  return false;
}

// The kind (1 to 7) of HTML block that `line` (starting with '<') opens, or 0.
int html_block_start(std::string_view line, bool in_paragraph) {
  auto starts_ci = [&](std::string_view p) {
    return line.size() >= p.size() && core::equals_ignore_ascii_case(line.substr(0, p.size()), p);
  };
  for (std::string_view tag : {"<script", "<pre", "<style", "<textarea"}) {
    if (starts_ci(tag)) {
      if (line.size() == tag.size() || is_space_or_tab(line[tag.size()]) || line[tag.size()] == '>') return 1;
    }
  }
  if (line.starts_with("<!--")) return 2;
  if (line.starts_with("<?")) return 3;
  if (line.size() > 2 && line[1] == '!' && is_ascii_alpha(line[2])) return 4;
  if (line.starts_with("<![CDATA[")) return 5;
  std::size_t p = (line.size() > 1 && line[1] == '/') ? 2 : 1;
  std::size_t q = p;
  while (q < line.size() && is_ascii_alnum(line[q])) ++q;
  if (q > p) {
    std::string_view name = line.substr(p, q - p);
    bool known = false;
    for (std::string_view tag : kBlockTags) {
      if (core::equals_ignore_ascii_case(name, tag)) {
        known = true;
        break;
      }
    }
    if (known && (q == line.size() || is_space_or_tab(line[q]) || line[q] == '>' ||
                  line.substr(q).starts_with("/>"))) {
      return 6;
    }
  }
  if (!in_paragraph) {
    std::size_t n = scan_html_tag(line, 0);
    if (n > 0) {
      std::string_view after = line.substr(n);
      bool rest_blank = true;
      for (char c : after) {
        if (!is_space_or_tab(c)) rest_blank = false;
      }
      bool raw_text = false;
      if (line[1] != '/') {
        std::size_t e = 1;
        while (e < line.size() && (is_ascii_alnum(line[e]) || line[e] == '-')) ++e;
        std::string_view name = line.substr(1, e - 1);
        for (std::string_view tag : {"script", "style", "pre", "textarea"}) {
          if (core::equals_ignore_ascii_case(name, tag)) raw_text = true;
        }
      }
      if (rest_blank && !raw_text) return 7;
    }
  }
  return 0;
}

bool html_block_ends(int type, std::string_view line) {
  switch (type) {
    case 1:
      return contains_ignore_case(line, "</script>") || contains_ignore_case(line, "</pre>") ||
             contains_ignore_case(line, "</style>") || contains_ignore_case(line, "</textarea>");
    case 2:
      return line.find("-->") != npos;
    case 3:
      return line.find("?>") != npos;
    case 4:
      return line.find('>') != npos;
    case 5:
      return line.find("]]>") != npos;
    default:
      return false;
  }
}

// Cells of a table row written in `line`: their trimmed ranges (offsets into `line`).
std::vector<Range> split_row(std::string_view line) {
  std::vector<Range> cells;
  std::size_t p = 0;
  std::size_t n = line.size();
  while (p < n && is_space_or_tab(line[p])) ++p;
  while (n > p && is_space_or_tab(line[n - 1])) --n;
  if (p < n && line[p] == '|') ++p;
  std::size_t cell_start = p;
  bool trailing_pipe = false;
  while (p < n) {
    char c = line[p];
    if (c == '\\' && p + 1 < n) {
      p += 2;
      continue;
    }
    if (c == '|') {
      cells.push_back({cell_start, p});
      cell_start = p + 1;
      trailing_pipe = (p + 1 == n);
    }
    ++p;
  }
  if (!trailing_pipe && (cell_start < n || cells.empty())) cells.push_back({cell_start, n});
  for (Range& r : cells) {
    while (r.start < r.end && is_space_or_tab(line[r.start])) ++r.start;
    while (r.end > r.start && is_space_or_tab(line[r.end - 1])) --r.end;
  }
  return cells;
}

// Number of cells of a delimiter row ("| --- | :-: |"), or 0 when `line` is not one. It must hold a pipe.
std::size_t delimiter_row_cells(std::string_view line) {
  if (line.find('|') == npos) return 0;
  std::vector<Range> cells = split_row(line);
  if (cells.empty()) return 0;
  for (const Range& r : cells) {
    std::string_view cell = line.substr(r.start, r.end - r.start);
    std::size_t i = 0;
    if (i < cell.size() && cell[i] == ':') ++i;
    std::size_t dashes = i;
    while (i < cell.size() && cell[i] == '-') ++i;
    if (i == dashes) return 0;
    if (i < cell.size() && cell[i] == ':') ++i;
    if (i != cell.size()) return 0;
  }
  return cells.size();
}

class BlockParser {
 public:
  BlockParser(std::string_view text, const Options& options, Document& doc)
      : src_(text), opt_(options), doc_(doc) {}

  void run();

 private:
  // ---- line state ----
  int peek(std::size_t p) const { return p < line_end_ ? static_cast<unsigned char>(src_[p]) : -1; }
  void find_next_nonspace();
  void advance_next_nonspace();
  void advance_offset(std::size_t count, bool columns);
  std::string_view rest_from(std::size_t p) const { return src_.substr(p, line_end_ - p); }

  // ---- tree ----
  int add_child(BlockType type, std::size_t start);
  void finalize(int b, std::size_t end);
  void close_unmatched_blocks();
  void add_line();
  void incorporate_line(std::size_t start, std::size_t end, std::size_t eol_end);
  int continue_block(int b);
  int try_starts(int container);
  std::size_t resolve_reference_definitions(int b);
  InlineText inline_text(const std::vector<LineSeg>& lines, std::size_t first) const;
  bool parse_metadata_block(std::size_t* after);

  // ---- events ----
  void emit();
  void emit_leaf(int b);
  void emit_inlines(const InlineText& text, InlineFlags flags);
  void emit_table(int b);
  std::uint32_t alert_kind(int quote);

  std::string_view src_;
  const Options& opt_;
  Document& doc_;
  std::vector<Block> blocks_;
  int tip_ = 0;
  int oldtip_ = 0;
  int last_matched_container_ = 0;
  bool all_closed_ = true;

  std::size_t line_number_ = 0;
  std::size_t line_start_ = 0;
  std::size_t line_end_ = 0;
  std::size_t line_eol_end_ = 0;
  std::size_t offset_ = 0;
  std::size_t column_ = 0;
  bool partially_consumed_tab_ = false;
  std::size_t next_nonspace_ = 0;
  std::size_t next_nonspace_column_ = 0;
  std::size_t indent_ = 0;
  bool indented_ = false;
  bool blank_ = false;

  // Paragraphs whose first line was an alert marker, and that line is not content.
  std::vector<int> alert_paragraphs_;
};

void BlockParser::find_next_nonspace() {
  std::size_t i = offset_;
  std::size_t cols = column_;
  while (i < line_end_) {
    char c = src_[i];
    if (c == ' ') {
      ++i;
      ++cols;
    } else if (c == '\t') {
      ++i;
      cols += 4 - (cols % 4);
    } else {
      break;
    }
  }
  blank_ = (i == line_end_);
  next_nonspace_ = i;
  next_nonspace_column_ = cols;
  indent_ = cols - column_;
  indented_ = indent_ >= 4;
}

void BlockParser::advance_next_nonspace() {
  offset_ = next_nonspace_;
  column_ = next_nonspace_column_;
  partially_consumed_tab_ = false;
}

void BlockParser::advance_offset(std::size_t count, bool columns) {
  while (count > 0 && offset_ < line_end_) {
    char c = src_[offset_];
    if (c == '\t') {
      std::size_t to_tab = 4 - (column_ % 4);
      if (columns) {
        partially_consumed_tab_ = to_tab > count;
        std::size_t step = std::min(count, to_tab);
        column_ += step;
        if (!partially_consumed_tab_) ++offset_;
        count -= step;
      } else {
        partially_consumed_tab_ = false;
        column_ += to_tab;
        ++offset_;
        --count;
      }
    } else {
      partially_consumed_tab_ = false;
      ++offset_;
      ++column_;
      --count;
    }
  }
}

int BlockParser::add_child(BlockType type, std::size_t start) {
  while (!can_contain(blocks_[static_cast<std::size_t>(tip_)].type, type)) finalize(tip_, line_start_);
  Block b;
  b.type = type;
  b.parent = tip_;
  b.depth = blocks_[static_cast<std::size_t>(tip_)].depth + 1;
  b.range = {start, start};
  b.opened_line = line_number_;
  blocks_.push_back(std::move(b));
  int id = static_cast<int>(blocks_.size() - 1);
  blocks_[static_cast<std::size_t>(tip_)].children.push_back(id);
  tip_ = id;
  return id;
}

InlineText BlockParser::inline_text(const std::vector<LineSeg>& lines, std::size_t first) const {
  InlineText text;
  for (std::size_t i = first; i < lines.size(); ++i) {
    const LineSeg& l = lines[i];
    std::size_t end = l.end;
    if (i + 1 == lines.size()) {
      while (end > l.start && is_space_or_tab(src_[end - 1])) --end;
    }
    text.append(src_, l.start, end - l.start);
    if (i + 1 < lines.size()) text.append_newline(l.end, l.eol_end - l.end);
  }
  return text;
}

// Takes the reference definitions at the start of paragraph `b` out of its lines; returns how many lines remain.
std::size_t BlockParser::resolve_reference_definitions(int b) {
  Block& block = blocks_[static_cast<std::size_t>(b)];
  if (block.lines.empty()) return 0;
  if (src_[block.lines.front().start] != '[') return block.lines.size();
  InlineText text = inline_text(block.lines, 0);
  std::size_t consumed = parse_reference_definitions(text, doc_);
  if (consumed == 0) return block.lines.size();
  // Drop the lines the definitions took (they end at a line boundary or at the end of the text).
  std::size_t pos = 0;
  std::size_t drop = 0;
  while (drop < block.lines.size() && pos < consumed) {
    const LineSeg& l = block.lines[drop];
    pos += (l.end - l.start) + 1;
    ++drop;
  }
  block.lines.erase(block.lines.begin(), block.lines.begin() + static_cast<std::ptrdiff_t>(drop));
  if (!block.lines.empty()) block.range.start = block.lines.front().start;
  return block.lines.size();
}

void BlockParser::finalize(int b, std::size_t end) {
  Block& block = blocks_[static_cast<std::size_t>(b)];
  block.open = false;
  block.range.end = std::max(end, block.range.start);
  switch (block.type) {
    case BlockType::paragraph:
    case BlockType::definition_title:
      if (resolve_reference_definitions(b) == 0) {
        block.removed = true;
      } else {
        block.range.end = block.lines.back().eol_end;
      }
      break;
    case BlockType::code_block:
      if (!block.fenced) {
        while (!block.lines.empty()) {
          const LineSeg& l = block.lines.back();
          bool blank = true;
          for (std::size_t i = l.start; i < l.end; ++i) {
            if (!is_space_or_tab(src_[i])) blank = false;
          }
          if (!blank) break;
          block.lines.pop_back();
        }
        if (!block.lines.empty()) block.range.end = block.lines.back().eol_end;
      }
      break;
    case BlockType::html_block:
      if (!block.lines.empty()) block.range.end = block.lines.back().eol_end;
      break;
    case BlockType::table:
      block.range.end = block.lines.back().eol_end;
      break;
    default:
      break;
  }
  tip_ = block.parent;
}

void BlockParser::close_unmatched_blocks() {
  if (all_closed_) return;
  while (oldtip_ != last_matched_container_) {
    int parent = blocks_[static_cast<std::size_t>(oldtip_)].parent;
    finalize(oldtip_, line_start_);
    oldtip_ = parent;
  }
  all_closed_ = true;
}

void BlockParser::add_line() {
  std::size_t start = offset_;
  if (partially_consumed_tab_) {
    // The rest of a tab that the container prefix only partly consumed belongs to the content.
    partially_consumed_tab_ = false;
  }
  blocks_[static_cast<std::size_t>(tip_)].lines.push_back({start, line_end_, line_eol_end_});
}

// 0: matched, go on; 1: not matched; 2: matched and the line is used up.
int BlockParser::continue_block(int b) {
  Block& block = blocks_[static_cast<std::size_t>(b)];
  switch (block.type) {
    case BlockType::document:
    case BlockType::list:
    case BlockType::definition_list:
      return 0;
    case BlockType::block_quote:
      if (!indented_ && peek(next_nonspace_) == '>') {
        advance_next_nonspace();
        advance_offset(1, false);
        if (peek(offset_) == ' ' || peek(offset_) == '\t') advance_offset(1, true);
        return 0;
      }
      return 1;
    case BlockType::item:
    case BlockType::definition:
      // A line indented as far as the content takes off the container's columns only, also when the line is
      // white space: what lies beyond them belongs to the content (a code block keeps it).
      if (blank_ && block.children.empty()) return 1;
      if (indent_ >= block.marker_offset + block.padding) {
        advance_offset(block.marker_offset + block.padding, true);
      } else if (blank_) {
        advance_next_nonspace();
      } else {
        return 1;
      }
      return 0;
    case BlockType::footnote_definition:
      if (indent_ >= 4) {
        advance_offset(4, true);
      } else if (blank_) {
        advance_next_nonspace();
      } else {
        return 1;
      }
      return 0;
    case BlockType::paragraph:
    case BlockType::definition_title:
    case BlockType::table:
      return blank_ ? 1 : 0;
    case BlockType::heading:
    case BlockType::thematic_break:
    case BlockType::metadata_block:
      return 1;
    case BlockType::code_block:
      if (block.fenced) {
        if (indent_ <= 3 && peek(next_nonspace_) == block.fence_char) {
          std::size_t p = next_nonspace_;
          while (p < line_end_ && src_[p] == block.fence_char) ++p;
          std::size_t run = p - next_nonspace_;
          while (p < line_end_ && is_space_or_tab(src_[p])) ++p;
          if (run >= block.fence_length && p == line_end_) {
            finalize(b, line_eol_end_);
            return 2;
          }
        }
        std::size_t i = block.fence_offset;
        while (i > 0 && (peek(offset_) == ' ' || peek(offset_) == '\t')) {
          advance_offset(1, true);
          --i;
        }
        return 0;
      }
      if (indent_ >= 4) {
        advance_offset(4, true);
      } else if (blank_) {
        advance_next_nonspace();
      } else {
        return 1;
      }
      return 0;
    case BlockType::html_block:
      return (blank_ && (block.html_type == 6 || block.html_type == 7)) ? 1 : 0;
  }
  return 1;
}

// 0: nothing starts here; 1: a container started; 2: a leaf started.
int BlockParser::try_starts(int container) {
  const Block& cont = blocks_[static_cast<std::size_t>(container)];
  bool may_nest = cont.depth + 1 < kMaxNesting;
  int c = peek(next_nonspace_);

  // Block quote.
  if (!indented_ && c == '>' && may_nest) {
    std::size_t marker = next_nonspace_;
    advance_next_nonspace();
    advance_offset(1, false);
    if (peek(offset_) == ' ' || peek(offset_) == '\t') advance_offset(1, true);
    close_unmatched_blocks();
    add_child(BlockType::block_quote, marker);
    return 1;
  }

  // ATX heading.
  if (!indented_ && c == '#') {
    std::size_t p = next_nonspace_;
    while (p < line_end_ && src_[p] == '#') ++p;
    std::size_t level = p - next_nonspace_;
    if (level <= 6 && (p == line_end_ || is_space_or_tab(src_[p]))) {
      std::size_t start = next_nonspace_;
      close_unmatched_blocks();
      int h = add_child(BlockType::heading, start);
      std::size_t cs = p;
      while (cs < line_end_ && is_space_or_tab(src_[cs])) ++cs;
      std::size_t ce = line_end_;
      while (ce > cs && is_space_or_tab(src_[ce - 1])) --ce;
      std::size_t q = ce;
      while (q > cs && src_[q - 1] == '#') --q;
      if (q == cs) {
        ce = cs;
      } else if (q < ce && is_space_or_tab(src_[q - 1])) {
        ce = q;
        while (ce > cs && is_space_or_tab(src_[ce - 1])) --ce;
      }
      Block& hb = blocks_[static_cast<std::size_t>(h)];
      hb.level = static_cast<std::uint32_t>(level);
      hb.lines.push_back({cs, ce, line_eol_end_});
      finalize(h, line_eol_end_);
      offset_ = line_end_;
      return 2;
    }
  }

  // Fenced code block.
  if (!indented_ && (c == '`' || c == '~')) {
    std::size_t p = next_nonspace_;
    while (p < line_end_ && src_[p] == c) ++p;
    std::size_t run = p - next_nonspace_;
    if (run >= 3 && !(c == '`' && rest_from(p).find('`') != npos)) {
      std::size_t start = next_nonspace_;
      std::size_t fence_offset = indent_;
      close_unmatched_blocks();
      int b = add_child(BlockType::code_block, start);
      std::size_t is = p;
      while (is < line_end_ && is_space_or_tab(src_[is])) ++is;
      std::size_t ie = line_end_;
      while (ie > is && is_space_or_tab(src_[ie - 1])) --ie;
      CodeBlock info;
      info.fenced = true;
      info.info = unescape(src_.substr(is, ie - is));
      info.info_range = {is, ie};
      doc_.code_blocks.push_back(std::move(info));
      Block& cb = blocks_[static_cast<std::size_t>(b)];
      cb.fenced = true;
      cb.fence_char = static_cast<char>(c);
      cb.fence_length = run;
      cb.fence_offset = fence_offset;
      cb.code_index = static_cast<std::uint32_t>(doc_.code_blocks.size() - 1);
      cb.range.end = line_eol_end_;
      offset_ = line_end_;
      return 2;
    }
  }

  // HTML block.
  if (!indented_ && c == '<') {
    bool in_paragraph = cont.type == BlockType::paragraph ||
                        (!all_closed_ && !blank_ && blocks_[static_cast<std::size_t>(tip_)].type == BlockType::paragraph);
    int type = html_block_start(rest_from(next_nonspace_), in_paragraph);
    if (type != 0) {
      close_unmatched_blocks();
      int b = add_child(BlockType::html_block, offset_);
      blocks_[static_cast<std::size_t>(b)].html_type = type;
      return 2;
    }
  }

  // Setext heading underline.
  if (!indented_ && cont.type == BlockType::paragraph && (c == '=' || c == '-')) {
    std::size_t p = next_nonspace_;
    while (p < line_end_ && src_[p] == c) ++p;
    std::size_t q = p;
    while (q < line_end_ && is_space_or_tab(src_[q])) ++q;
    if (q == line_end_) {
      close_unmatched_blocks();
      if (resolve_reference_definitions(container) > 0) {
        Block& h = blocks_[static_cast<std::size_t>(container)];
        h.type = BlockType::heading;
        h.level = c == '=' ? 1 : 2;
        h.open = false;
        h.range.end = line_eol_end_;
        tip_ = h.parent;
        offset_ = line_end_;
        return 2;
      }
      // Only reference definitions: the paragraph is gone and the line is read afresh below.
      Block& gone = blocks_[static_cast<std::size_t>(container)];
      gone.removed = true;
      gone.open = false;
      tip_ = gone.parent;
      last_matched_container_ = tip_;
      oldtip_ = tip_;
      return 3;
    }
  }

  // Table delimiter row under a one-line-or-more paragraph: its last line is the header.
  if (opt_.tables && !indented_ && cont.type == BlockType::paragraph && !cont.lines.empty()) {
    std::size_t cells = delimiter_row_cells(rest_from(next_nonspace_));
    const LineSeg& header = cont.lines.back();
    if (cells > 0 && split_row(src_.substr(header.start, header.end - header.start)).size() == cells) {
      close_unmatched_blocks();
      LineSeg head = header;
      Block& para = blocks_[static_cast<std::size_t>(container)];
      para.lines.pop_back();
      int table;
      if (para.lines.empty()) {
        para.type = BlockType::table;
        table = container;
      } else {
        finalize(container, head.start);
        table = add_child(BlockType::table, head.start);
      }
      Block& t = blocks_[static_cast<std::size_t>(table)];
      t.type = BlockType::table;
      t.range.start = head.start;
      t.columns = cells;
      t.opened_line = line_number_;
      t.lines = {head, {next_nonspace_, line_end_, line_eol_end_}};
      tip_ = table;
      offset_ = line_end_;
      return 2;
    }
  }

  // Thematic break.
  if (!indented_ && (c == '*' || c == '-' || c == '_')) {
    std::size_t count = 0;
    std::size_t p = next_nonspace_;
    bool only = true;
    for (; p < line_end_; ++p) {
      if (src_[p] == c) {
        ++count;
      } else if (!is_space_or_tab(src_[p])) {
        only = false;
        break;
      }
    }
    if (only && count >= 3) {
      std::size_t start = next_nonspace_;
      close_unmatched_blocks();
      int b = add_child(BlockType::thematic_break, start);
      finalize(b, line_eol_end_);
      offset_ = line_end_;
      return 2;
    }
  }

  // Footnote definition "[^label]:".
  if (opt_.footnotes && !indented_ && c == '[' && peek(next_nonspace_ + 1) == '^' && may_nest) {
    std::size_t p = next_nonspace_ + 2;
    while (p < line_end_ && src_[p] != ']' && src_[p] != '[' && !is_ws(src_[p]) && p - next_nonspace_ < 1000) ++p;
    if (p > next_nonspace_ + 2 && p + 1 < line_end_ && src_[p] == ']' && src_[p + 1] == ':') {
      std::size_t start = next_nonspace_;
      advance_next_nonspace();
      advance_offset(p + 2 - next_nonspace_, false);
      while (peek(offset_) == ' ' || peek(offset_) == '\t') advance_offset(1, true);
      close_unmatched_blocks();
      add_child(BlockType::footnote_definition, start);
      return 1;
    }
  }

  // List item or definition: a marker, then white space or the end of the line.
  bool definition_marker = opt_.definition_lists && !indented_ && c == ':' &&
                           (cont.type == BlockType::definition_list || cont.type == BlockType::paragraph);
  bool bullet = c == '-' || c == '+' || c == '*';
  bool ordered = false;
  std::size_t marker_len = 1;
  std::uint64_t number = 0;
  if (is_ascii_digit(static_cast<char>(c))) {
    std::size_t p = next_nonspace_;
    while (p < line_end_ && is_ascii_digit(src_[p]) && p - next_nonspace_ < 10) {
      number = number * 10 + static_cast<std::uint64_t>(src_[p] - '0');
      ++p;
    }
    std::size_t digits = p - next_nonspace_;
    if (digits <= 9 && p < line_end_ && (src_[p] == '.' || src_[p] == ')')) {
      ordered = true;
      marker_len = digits + 1;
    }
  }
  if ((definition_marker || bullet || ordered) && !indented_ && may_nest) {
    std::size_t marker = next_nonspace_;
    int after = peek(marker + marker_len);
    if (after == -1 || after == ' ' || after == '\t') {
      bool rest_blank = true;
      for (std::size_t p = marker + marker_len; p < line_end_; ++p) {
        if (!is_space_or_tab(src_[p])) rest_blank = false;
      }
      bool interrupts = cont.type == BlockType::paragraph;
      bool allowed = true;
      if (!definition_marker && interrupts && (rest_blank || (ordered && number != 1))) allowed = false;
      if (definition_marker && cont.type == BlockType::paragraph) {
        // The paragraph becomes the term of a new definition list.
        close_unmatched_blocks();
        if (resolve_reference_definitions(container) == 0) {
          allowed = false;
        } else {
          Block& para = blocks_[static_cast<std::size_t>(container)];
          int parent = para.parent;
          para.type = BlockType::definition_title;
          para.open = false;
          para.range.end = para.lines.back().eol_end;
          Block list;
          list.type = BlockType::definition_list;
          list.parent = parent;
          list.depth = para.depth;
          list.range = {para.range.start, para.range.start};
          list.children.push_back(container);
          blocks_.push_back(std::move(list));
          int list_id = static_cast<int>(blocks_.size() - 1);
          std::vector<int>& siblings = blocks_[static_cast<std::size_t>(parent)].children;
          siblings.back() = list_id;
          Block& moved = blocks_[static_cast<std::size_t>(container)];
          moved.parent = list_id;
          moved.depth += 1;
          tip_ = list_id;
          last_matched_container_ = list_id;
          oldtip_ = list_id;
        }
      }
      if (allowed) {
        std::size_t marker_offset = indent_;
        advance_next_nonspace();
        advance_offset(marker_len, true);
        std::size_t spaces_start_col = column_;
        std::size_t spaces_start_offset = offset_;
        bool partial = partially_consumed_tab_;
        do {
          advance_offset(1, true);
        } while (column_ - spaces_start_col < 5 && (peek(offset_) == ' ' || peek(offset_) == '\t'));
        bool blank_item = peek(offset_) == -1;
        std::size_t spaces_after = column_ - spaces_start_col;
        std::size_t padding;
        if (spaces_after >= 5 || spaces_after < 1 || blank_item) {
          padding = marker_len + 1;
          column_ = spaces_start_col;
          offset_ = spaces_start_offset;
          partially_consumed_tab_ = partial;
          if (peek(offset_) == ' ' || peek(offset_) == '\t') advance_offset(1, true);
        } else {
          padding = marker_len + spaces_after;
        }
        close_unmatched_blocks();
        char marker_char = src_[marker + marker_len - 1];
        if (definition_marker) {
          if (blocks_[static_cast<std::size_t>(tip_)].type != BlockType::definition_list) {
            add_child(BlockType::definition_list, marker);
          }
          int d = add_child(BlockType::definition, marker);
          blocks_[static_cast<std::size_t>(d)].marker_offset = marker_offset;
          blocks_[static_cast<std::size_t>(d)].padding = padding;
        } else {
          const Block& t = blocks_[static_cast<std::size_t>(tip_)];
          if (t.type != BlockType::list || t.ordered != ordered || t.marker != marker_char) {
            int l = add_child(BlockType::list, marker);
            blocks_[static_cast<std::size_t>(l)].ordered = ordered;
            blocks_[static_cast<std::size_t>(l)].marker = marker_char;
          }
          int it = add_child(BlockType::item, marker);
          blocks_[static_cast<std::size_t>(it)].marker_offset = marker_offset;
          blocks_[static_cast<std::size_t>(it)].padding = padding;
        }
        return 1;
      }
    }
  }

  // Indented code block.
  if (indented_ && blocks_[static_cast<std::size_t>(tip_)].type != BlockType::paragraph && !blank_) {
    std::size_t start = offset_;
    advance_offset(4, true);
    close_unmatched_blocks();
    add_child(BlockType::code_block, start);
    doc_.code_blocks.push_back(CodeBlock{});
    blocks_[static_cast<std::size_t>(tip_)].code_index = static_cast<std::uint32_t>(doc_.code_blocks.size() - 1);
    return 2;
  }
  return 0;
}

void BlockParser::incorporate_line(std::size_t start, std::size_t end, std::size_t eol_end) {
  ++line_number_;
  line_start_ = start;
  line_end_ = end;
  line_eol_end_ = eol_end;
  offset_ = start;
  column_ = 0;
  partially_consumed_tab_ = false;
  blank_ = false;

  int container = 0;
  oldtip_ = tip_;
  for (;;) {
    const Block& cb = blocks_[static_cast<std::size_t>(container)];
    if (cb.children.empty()) break;
    int last = cb.children.back();
    if (!blocks_[static_cast<std::size_t>(last)].open) break;
    container = last;
    find_next_nonspace();
    int r = continue_block(container);
    if (r == 1) {
      container = blocks_[static_cast<std::size_t>(container)].parent;
      break;
    }
    if (r == 2) return;
  }

  all_closed_ = (container == oldtip_);
  last_matched_container_ = container;
  BlockType ct = blocks_[static_cast<std::size_t>(container)].type;
  bool matched_leaf = ct == BlockType::code_block || ct == BlockType::html_block;
  while (!matched_leaf) {
    find_next_nonspace();
    int r = try_starts(container);
    if (r == 0) {
      advance_next_nonspace();
      break;
    }
    container = tip_;
    if (r == 2) matched_leaf = true;
  }

  Block& tipb = blocks_[static_cast<std::size_t>(tip_)];
  if (!all_closed_ && !blank_ && tipb.type == BlockType::paragraph) {
    add_line();  // lazy continuation line
    return;
  }
  close_unmatched_blocks();
  Block& cont = blocks_[static_cast<std::size_t>(container)];
  switch (cont.type) {
    case BlockType::code_block:
      if (!(cont.fenced && cont.opened_line == line_number_)) add_line();
      return;
    case BlockType::html_block:
      add_line();
      if (cont.html_type >= 1 && cont.html_type <= 5 && html_block_ends(cont.html_type, rest_from(offset_))) {
        finalize(container, line_eol_end_);
      }
      return;
    case BlockType::paragraph:
      add_line();
      return;
    case BlockType::table:
      if (cont.opened_line != line_number_ && !blank_) add_line();
      return;
    case BlockType::heading:
    case BlockType::thematic_break:
      return;
    default:
      break;
  }
  if (offset_ < line_end_ && !blank_) {
    add_child(BlockType::paragraph, offset_);
    advance_next_nonspace();
    add_line();
  }
}

bool BlockParser::parse_metadata_block(std::size_t* after) {
  auto line_at = [&](std::size_t p, std::size_t* e, std::size_t* eol) {
    std::size_t q = p;
    while (q < src_.size() && !is_line_end(src_[q])) ++q;
    *e = q;
    if (q < src_.size()) {
      *eol = (src_[q] == '\r' && q + 1 < src_.size() && src_[q + 1] == '\n') ? q + 2 : q + 1;
    } else {
      *eol = q;
    }
  };
  auto trimmed = [&](std::size_t s, std::size_t e) {
    while (e > s && is_space_or_tab(src_[e - 1])) --e;
    return src_.substr(s, e - s);
  };
  std::size_t e, eol;
  line_at(0, &e, &eol);
  std::string_view first = trimmed(0, e);
  bool yaml = first == "---";
  if (!yaml && first != "+++") return false;
  if (eol >= src_.size()) return false;
  std::size_t p = eol;
  std::size_t e2, eol2;
  line_at(p, &e2, &eol2);
  if (yaml && trimmed(p, e2).empty()) return false;
  std::vector<LineSeg> lines;
  while (p < src_.size()) {
    line_at(p, &e2, &eol2);
    std::string_view l = trimmed(p, e2);
    if ((yaml && (l == "---" || l == "...")) || (!yaml && l == "+++")) {
      Block b;
      b.type = BlockType::metadata_block;
      b.open = false;
      b.depth = 1;
      b.range = {0, eol2};
      b.lines = std::move(lines);
      blocks_.push_back(std::move(b));
      blocks_[0].children.push_back(static_cast<int>(blocks_.size() - 1));
      *after = eol2;
      return true;
    }
    lines.push_back({p, e2, eol2});
    p = eol2;
  }
  return false;
}

void BlockParser::run() {
  Block root;
  root.type = BlockType::document;
  root.range = {0, src_.size()};
  blocks_.push_back(std::move(root));
  tip_ = 0;
  std::size_t pos = 0;
  if (opt_.metadata_blocks) parse_metadata_block(&pos);
  std::size_t n = src_.size();
  while (pos < n) {
    std::size_t e = pos;
    while (e < n && !is_line_end(src_[e])) ++e;
    std::size_t eol = e;
    if (e < n) eol = (src_[e] == '\r' && e + 1 < n && src_[e + 1] == '\n') ? e + 2 : e + 1;
    incorporate_line(pos, e, eol);
    pos = eol;
  }
  line_start_ = n;
  while (tip_ != -1 && tip_ != 0) finalize(tip_, n);
  emit();
}

// ---- events ----

std::uint32_t BlockParser::alert_kind(int quote) {
  const Block& q = blocks_[static_cast<std::size_t>(quote)];
  for (int child : q.children) {
    const Block& p = blocks_[static_cast<std::size_t>(child)];
    if (p.removed) continue;
    if (p.type != BlockType::paragraph || p.lines.empty()) return 0;
    const LineSeg& l = p.lines.front();
    std::size_t e = l.end;
    while (e > l.start && is_space_or_tab(src_[e - 1])) --e;
    std::string_view first = src_.substr(l.start, e - l.start);
    static constexpr std::string_view kinds[] = {"note", "tip", "important", "warning", "caution"};
    for (std::size_t k = 0; k < 5; ++k) {
      if (first.size() == kinds[k].size() + 3 && first.starts_with("[!") && first.ends_with("]") &&
          core::equals_ignore_ascii_case(first.substr(2, kinds[k].size()), kinds[k])) {
        alert_paragraphs_.push_back(child);
        return static_cast<std::uint32_t>(k + 1);
      }
    }
    return 0;
  }
  return 0;
}

void BlockParser::emit_inlines(const InlineText& text, InlineFlags flags) {
  if (text.empty()) return;
  parse_inlines(text, opt_, flags, doc_);
}

Element element_of(BlockType t) {
  switch (t) {
    case BlockType::block_quote: return Element::block_quote;
    case BlockType::list: return Element::list;
    case BlockType::item: return Element::item;
    case BlockType::footnote_definition: return Element::footnote_definition;
    case BlockType::definition_list: return Element::definition_list;
    case BlockType::definition: return Element::definition;
    case BlockType::paragraph: return Element::paragraph;
    case BlockType::definition_title: return Element::definition_title;
    case BlockType::heading: return Element::heading;
    case BlockType::code_block: return Element::code_block;
    case BlockType::html_block: return Element::html_block;
    case BlockType::table: return Element::table;
    case BlockType::metadata_block: return Element::metadata_block;
    default: return Element::paragraph;
  }
}

void BlockParser::emit_table(int b) {
  const Block& t = blocks_[static_cast<std::size_t>(b)];
  auto& ev = doc_.events;
  ev.push_back({EventType::start, Element::table, t.range, 0});
  for (std::size_t i = 0; i < t.lines.size(); ++i) {
    if (i == 1) continue;  // the delimiter row
    const LineSeg& l = t.lines[i];
    Element row_element = i == 0 ? Element::table_head : Element::table_row;
    Range row_range{l.start, l.eol_end};
    ev.push_back({EventType::start, row_element, row_range, 0});
    std::vector<Range> cells = split_row(src_.substr(l.start, l.end - l.start));
    for (std::size_t c = 0; c < t.columns; ++c) {
      Range cell = c < cells.size() ? Range{l.start + cells[c].start, l.start + cells[c].end} : Range{l.end, l.end};
      ev.push_back({EventType::start, Element::table_cell, cell, 0});
      InlineText text;
      text.append(src_, cell.start, cell.end - cell.start);
      emit_inlines(text, {});
      ev.push_back({EventType::end, Element::table_cell, cell, 0});
    }
    ev.push_back({EventType::end, row_element, row_range, 0});
  }
  ev.push_back({EventType::end, Element::table, t.range, 0});
}

void BlockParser::emit_leaf(int b) {
  const Block& block = blocks_[static_cast<std::size_t>(b)];
  auto& ev = doc_.events;
  switch (block.type) {
    case BlockType::paragraph:
    case BlockType::definition_title: {
      std::size_t first = 0;
      for (int a : alert_paragraphs_) {
        if (a == b) first = 1;
      }
      if (first >= block.lines.size()) return;
      Range range{block.lines[first].start, block.range.end};
      Element el = element_of(block.type);
      ev.push_back({EventType::start, el, range, 0});
      InlineFlags flags;
      if (opt_.task_lists && block.type == BlockType::paragraph && first == 0 && block.parent >= 0) {
        const Block& parent = blocks_[static_cast<std::size_t>(block.parent)];
        flags.task_marker_allowed = parent.type == BlockType::item && !parent.children.empty() && parent.children.front() == b;
      }
      emit_inlines(inline_text(block.lines, first), flags);
      ev.push_back({EventType::end, el, range, 0});
      return;
    }
    case BlockType::heading: {
      ev.push_back({EventType::start, Element::heading, block.range, block.level});
      std::vector<LineSeg> lines = block.lines;
      if (opt_.heading_attributes && !lines.empty()) {
        LineSeg& last = lines.back();
        std::size_t e = last.end;
        while (e > last.start && is_space_or_tab(src_[e - 1])) --e;
        if (e > last.start && src_[e - 1] == '}') {
          std::size_t open = src_.rfind('{', e - 1);
          if (open != npos && open >= last.start && src_.substr(open, e - 1 - open).find('}') == npos) {
            std::size_t ce = open;
            while (ce > last.start && is_space_or_tab(src_[ce - 1])) --ce;
            last.end = ce;
          }
        }
      }
      emit_inlines(inline_text(lines, 0), {});
      ev.push_back({EventType::end, Element::heading, block.range, block.level});
      return;
    }
    case BlockType::thematic_break:
      ev.push_back({EventType::rule, Element::paragraph, block.range, 0});
      return;
    case BlockType::code_block:
      ev.push_back({EventType::start, Element::code_block, block.range, block.code_index});
      for (const LineSeg& l : block.lines) ev.push_back({EventType::text, Element::paragraph, {l.start, l.eol_end}, 0});
      ev.push_back({EventType::end, Element::code_block, block.range, block.code_index});
      return;
    case BlockType::html_block:
      ev.push_back({EventType::start, Element::html_block, block.range, 0});
      for (const LineSeg& l : block.lines) ev.push_back({EventType::html, Element::paragraph, {l.start, l.eol_end}, 0});
      ev.push_back({EventType::end, Element::html_block, block.range, 0});
      return;
    case BlockType::metadata_block:
      ev.push_back({EventType::start, Element::metadata_block, block.range, 0});
      for (const LineSeg& l : block.lines) ev.push_back({EventType::text, Element::paragraph, {l.start, l.eol_end}, 0});
      ev.push_back({EventType::end, Element::metadata_block, block.range, 0});
      return;
    case BlockType::table:
      emit_table(b);
      return;
    default:
      return;
  }
}

void BlockParser::emit() {
  // Depth-first walk with an explicit stack: nesting is bounded, but the walk needs no recursion at all.
  struct Frame {
    int block;
    std::size_t next_child;
    std::uint32_t data;
  };
  std::vector<Frame> stack;
  stack.push_back({0, 0, 0});
  while (!stack.empty()) {
    Frame& f = stack.back();
    const Block& b = blocks_[static_cast<std::size_t>(f.block)];
    if (f.next_child < b.children.size()) {
      int child = b.children[f.next_child++];
      const Block& c = blocks_[static_cast<std::size_t>(child)];
      if (c.removed) continue;
      if (is_container(c.type)) {
        std::uint32_t data = 0;
        if (c.type == BlockType::list) data = c.ordered ? 1 : 0;
        if (c.type == BlockType::block_quote && opt_.alerts) data = alert_kind(child);
        doc_.events.push_back({EventType::start, element_of(c.type), c.range, data});
        stack.push_back({child, 0, data});
      } else {
        emit_leaf(child);
      }
      continue;
    }
    if (f.block != 0) doc_.events.push_back({EventType::end, element_of(b.type), b.range, f.data});
    stack.pop_back();
  }
}

}  // namespace

Document parse(std::string_view text, const Options& options) {
  Document doc;
  BlockParser parser(text, options, doc);
  parser.run();
  return doc;
}

}  // namespace quillet::markdown
