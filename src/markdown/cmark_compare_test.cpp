// Compares the scanner with cmark-gfm (used as a plain CommonMark parser, no extensions) on generated documents
// and on a set of tricky ones: both must find the same code spans, links, images, code blocks and raw HTML, in the
// same order, with the same destinations, titles and contents. The contents the scanner reports are cut from the
// source with its ranges, so a range that is off by a byte shows up as a difference.
#include <cmark-gfm.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/text.h"
#include "markdown/markdown.h"
#include "markdown/test_support.h"

namespace quillet::markdown {
namespace {

std::string normalize_newlines(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out.push_back('\n');
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// Code and HTML block lines as compared: where a container took part of a tab, cmark-gfm writes the rest of the tab
// as spaces, while the scanner's line starts at the tab byte; in a document that holds a tab, leading white space
// is therefore not compared.
std::string comparable_lines(std::string_view block, std::string_view document) {
  if (document.find('\t') == std::string_view::npos) return std::string(block);
  std::string out;
  bool line_start = true;
  for (char c : block) {
    if (line_start && (c == ' ' || c == '\t')) continue;
    line_start = c == '\n';
    out.push_back(c);
  }
  return out;
}

// cmark-gfm 0.29 accepts a reference definition whose destination has unbalanced parentheses, which CommonMark
// does not; documents where it did so are not comparable.
bool has_unbalanced_destination(const std::vector<std::string>& items) {
  for (const std::string& item : items) {
    if (!item.starts_with("link:") && !item.starts_with("image:")) continue;
    int depth = 0;
    for (std::size_t i = item.find(':') + 1; i < item.size() && item[i] != '|'; ++i) {
      if (item[i] == '(') ++depth;
      if (item[i] == ')') --depth;
    }
    if (depth != 0) return true;
  }
  return false;
}

// A code span's or inline HTML's content as compared: its range may run over line starts that hold indentation or
// block quote markers, which are not content, so white space and '>' are left out on both sides (the first and
// last bytes of the ranges are checked by the invariants).
std::string code_span_letters(std::string_view content) {
  std::string out;
  for (char c : content) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '>') out.push_back(c);
  }
  return out;
}

bool code_block_fenced(cmark_node* node) {
  int length = 0;
  int offset = 0;
  char fence = 0;
  return cmark_node_get_fenced(node, &length, &offset, &fence) != 0;
}

std::vector<std::string> cmark_items(std::string_view text) {
  std::vector<std::string> items;
  cmark_node* doc = cmark_parse_document(text.data(), text.size(), CMARK_OPT_DEFAULT);
  cmark_iter* it = cmark_iter_new(doc);
  cmark_event_type ev;
  auto str = [](const char* s) { return std::string(s ? s : ""); };
  while ((ev = cmark_iter_next(it)) != CMARK_EVENT_DONE) {
    if (ev != CMARK_EVENT_ENTER) continue;
    cmark_node* node = cmark_iter_get_node(it);
    switch (cmark_node_get_type(node)) {
      case CMARK_NODE_CODE:
        items.push_back("code:" + code_span_letters(str(cmark_node_get_literal(node))));
        break;
      case CMARK_NODE_LINK:
        items.push_back("link:" + str(cmark_node_get_url(node)) + "|" + str(cmark_node_get_title(node)));
        break;
      case CMARK_NODE_IMAGE:
        items.push_back("image:" + str(cmark_node_get_url(node)) + "|" + str(cmark_node_get_title(node)));
        break;
      case CMARK_NODE_CODE_BLOCK:
        items.push_back("code_block:" + std::string(code_block_fenced(node) ? "f" : "i") +
                        str(cmark_node_get_fence_info(node)) + "|" + comparable_lines(str(cmark_node_get_literal(node)), text));
        break;
      case CMARK_NODE_HTML_BLOCK:
        items.push_back("html_block:" + comparable_lines(str(cmark_node_get_literal(node)), text));
        break;
      case CMARK_NODE_HTML_INLINE:
        items.push_back("html_inline:" + code_span_letters(str(cmark_node_get_literal(node))));
        break;
      default:
        break;
    }
  }
  cmark_iter_free(it);
  cmark_node_free(doc);
  return items;
}

std::vector<std::string> scanner_items(std::string_view text) {
  std::vector<std::string> items;
  Document doc = parse(text);
  std::string block;
  bool in_code = false;
  bool in_html = false;
  std::string code_head;
  for (const Event& e : doc.events) {
    std::string_view slice = text.substr(e.range.start, e.range.end - e.range.start);
    switch (e.type) {
      case EventType::code: {
        std::size_t ticks = 0;
        while (slice[ticks] == '`') ++ticks;
        items.push_back("code:" + code_span_letters(slice.substr(ticks, slice.size() - 2 * ticks)));
        break;
      }
      case EventType::start:
        if (e.element == Element::link || e.element == Element::image) {
          const Link& l = doc.link(e);
          items.push_back((e.element == Element::link ? "link:" : "image:") + l.destination + "|" + l.title);
        } else if (e.element == Element::code_block) {
          const CodeBlock& cb = doc.code_block(e);
          code_head = std::string(cb.fenced ? "f" : "i") + cb.info + "|";
          in_code = true;
          block.clear();
        } else if (e.element == Element::html_block) {
          in_html = true;
          block.clear();
        }
        break;
      case EventType::text:
        if (in_code) block += normalize_newlines(slice);
        break;
      case EventType::html:
        block += normalize_newlines(slice);
        break;
      case EventType::inline_html:
        items.push_back("html_inline:" + code_span_letters(slice));
        break;
      case EventType::end:
        if (e.element == Element::code_block && in_code) {
          items.push_back("code_block:" + code_head + comparable_lines(block, text));
          in_code = false;
        } else if (e.element == Element::html_block && in_html) {
          items.push_back("html_block:" + comparable_lines(block, text));
          in_html = false;
        }
        break;
      default:
        break;
    }
  }
  return items;
}

// cmark-gfm 0.29 misses some code spans that follow an unmatched backtick string in the same paragraph (its scan
// for closers remembers too much); where it found fewer code spans than the scanner, the documents are not
// comparable.
bool cmark_missed_code_spans(const std::vector<std::string>& ours, const std::vector<std::string>& theirs) {
  auto count = [](const std::vector<std::string>& items) {
    std::size_t n = 0;
    for (const std::string& item : items) n += item.starts_with("code:") ? 1 : 0;
    return n;
  };
  return count(theirs) < count(ours);
}

// CommonMark 0.31 lets a comment hold "--"; cmark-gfm 0.29 follows the older rule that it may not.
bool comment_with_double_hyphen(const std::vector<std::string>& ours) {
  for (const std::string& item : ours) {
    if (item.starts_with("html_inline:<!--") && item.size() > 19 &&
        item.substr(16, item.size() - 19).find("--") != std::string::npos) {
      return true;
    }
  }
  return false;
}

void expect_same(std::string_view text) {
  std::vector<std::string> theirs = cmark_items(text);
  std::vector<std::string> ours = scanner_items(text);
  EXPECT_EQ(ours, theirs) << "document: " << test_support::show(text, {0, text.size()});
  EXPECT_EQ(test_support::check_invariants(text, parse(text)), "") << test_support::show(text, {0, text.size()});
}

// Documents chosen for the corners of CommonMark where ranges are easy to get wrong.
const char* const kTrickyDocuments[] = {
    "[a](b) ![c](d 'e') [f](<g h> \"i\")\n",
    "[link](foo(and(bar)))\n[link](foo\\(and\\(bar\\))\n[link](<foo(and(bar)>)\n",
    "[a](\n  b\n  \"t\"\n  )\n",
    "[foo\nbar](/url)\n\n> [quoted\n> link](q.png)\n",
    "- item with [a\n  link](x.png)\n- ![img\n  alt](y.png)\n",
    "1. x\n   \t[tab](t.png)\n",
    "[foo]: /url \"title\"\n\n[foo] [Foo][] [FOO][foo] ![foo]\n",
    "[foo]:\n/url\n'title'\n\n[foo]\n",
    "[ref]: a.png\n[ref]: b.png\n\n[ref]\n",
    "> [q]: quoted.png\n\n[q]\n",
    "`a` ``b ` c`` ```d``` `` `e` `` `  ` `\nf\n`\n",
    "``unclosed `a` ```b``\n",
    "<a href=\"x\">[a](b)</a> <img src='y'/> <!-- c --> <?pi?> <!DOCTYPE x> <![CDATA[ [z](z) ]]>\n",
    "<http://a.b/c?d=e> <mailto:x@y.z> <x@y.z> <not a link> <a/b>\n",
    "```js title\ncode [a](b)\n```\n\n~~~~\n```\n~~~~\n\n    indented [c](d)\n\n\n    more\n",
    " ```\n  two\n one\nzero\n ```\n",
    "> ```\n> code\n\nafter\n",
    "<div>\n[a](b)\n\n[c](d)\n</div>\n",
    "<script type=\"x\">\n[a](b)\n\n</script>\n[c](d)\n",
    "<pre>\n[a](b)\n</pre>\n",
    "  <!--\n [a](b)\n-->\n",
    "Text <span>\n[a](b)\n</span>\n",
    "<custom-tag>\n\n[a](b)\n</custom-tag>\n",
    "*[a*](b) _[c_](d) **[e](f)**\n",
    "\\[a](b) [c\\](d) [e](f\\)g) \\![h](i)\n",
    "[a]\n\n[a]: <b c> 'd'\n",
    "[![inner](i.png)](outer.png)\n",
    "[a [b] c](d) [a [b](c) d](e)\n",
    "[[a]](b) [[a]][c]\n\n[c]: x\n",
    "a  \nb\\\n[c](d)\n",
    "# [h](x.png) #\n\nSetext [s](y.png)\n---\n",
    "[x](y \"t1\" 't2')\n",
    "[x](y 't'z)\n",
    "[x]( <y> )\n",
    "[x](<y\\>z>)\n",
    "[x](y&amp;z&#91;&#x5D; \"&quot;t&quot;\")\n",
    "[α]: /ü\n\n[Α] [ẞ]\n\n[ss]: /s\n",
    "a\r\n[b](c)\r\n\r\n```\r\nx\r\n```\r\n    y\r\n",
    ">\t[a](b)\n>\t\tcode\n",
    "-\t[a](b)\n\n\t\tcode in item\n",
    "- a\n\n      code\n- b\n",
    "- a\n\n      b\n        \n      c\n",
    "- ```\n  a\n      \n  ```\n\n1. <pre>\n   b\n       \n   </pre>\n",
    "* * *\n- - [a](b)\n",
    "2. not interrupting\n1) x\n",
    "para\n1. [a](b)\n2. c\n",
    "para\n    still para [a](b)\n",
    "[foo]: /bar\n===\n\n[foo]: /baz\n---\n",
};

TEST(MarkdownCmarkCompare, TrickyDocuments) {
  for (const char* doc : kTrickyDocuments) expect_same(doc);
}

// A line that holds nothing but one HTML tag after its container markers starts an HTML block of the seventh
// kind, which may not interrupt a paragraph. cmark-gfm 0.29 lets it end a lazy paragraph continuation all the same,
// while CommonMark keeps the line in the paragraph; such lines get a word after the tag.
void avoid_lone_tag_line(std::string* doc) {
  std::size_t line_start = doc->rfind('\n');
  line_start = line_start == std::string::npos ? 0 : line_start + 1;
  std::size_t p = doc->find_first_not_of(" \t>-*+0123456789.)", line_start);
  if (p == std::string::npos || (*doc)[p] != '<') return;
  std::size_t e = doc->find_last_not_of(" \t");
  if (e != std::string::npos && e > p && (*doc)[e] == '>' && doc->find('<', p + 1) > e) *doc += "x";
}

// Random documents built from line prefixes and inline fragments that mix every construct with ranges.
std::string generate_document(std::mt19937& rng) {
  static const char* const prefixes[] = {"", "", "", "> ", "- ", "* ", "1. ", "2) ", "  ", "    ", "\t", "> > ",
                                         "- > ", "> - ", "   ", " "};
  static const char* const starts[] = {"", "", "", "", "# ", "## ", "```", "~~~", "```js", "<div>", "</div>",
                                       "<!-- ", "-->", "---", "===", "[ref]: /url \"t\"", "[Ref]: d.png ", "<a@b.c> ",
                                       "<pre>", "</pre>", "<custom>"};
  static const char* const fragments[] = {
      "text", " ", " ", "word ", "[", "]", "(", ")", "![", "`", "``", "\\", "\\[", "\\`", "<", ">",
      "<a href=\"x\">", "</a>", "<http://x.y/z>", "&amp;", "&#91;", "*", "_", "\"", "'", "[a](b)",
      "[a](<b c>)", "[a][ref]", "[ref]", "[ref][]", "![i](j \"t\")", "`code`", "](x)", "](<y>", "[x](y",
      "\"t\")", "<b>", "<!-- c -->", "ü", "<span class='s'>", "  ", "\t", "[^1]", "$x$"};
  std::uniform_int_distribution<std::size_t> lines_dist(1, 12);
  std::string doc;
  std::size_t lines = lines_dist(rng);
  for (std::size_t l = 0; l < lines; ++l) {
    std::size_t prefix_count = rng() % 3;
    for (std::size_t p = 0; p < prefix_count; ++p) doc += prefixes[rng() % std::size(prefixes)];
    doc += starts[rng() % std::size(starts)];
    std::size_t count = rng() % 8;
    for (std::size_t f = 0; f < count; ++f) doc += fragments[rng() % std::size(fragments)];
    avoid_lone_tag_line(&doc);
    // cmark-gfm 0.29 decodes entities before backslash escapes in info strings ("\\&amp;" gives "&").
    core::replace_all(doc, "\\&", "\\ &");
    doc += (rng() % 10 == 0) ? "\r\n" : "\n";
    if (rng() % 4 == 0) doc += "\n";
  }
  return doc;
}

TEST(MarkdownCmarkCompare, GeneratedDocuments) {
  std::mt19937 rng(20240611);
  int failures = 0;
  int skipped = 0;
  for (int i = 0; i < 4000 && failures < 5; ++i) {
    std::string doc = generate_document(rng);
    std::vector<std::string> theirs = cmark_items(doc);
    std::vector<std::string> ours = scanner_items(doc);
    if (has_unbalanced_destination(theirs) || cmark_missed_code_spans(ours, theirs) ||
        comment_with_double_hyphen(ours)) {
      ++skipped;
    } else if (ours != theirs) {
      ++failures;
      ADD_FAILURE() << "document " << i << ": " << test_support::show(doc, {0, doc.size()});
      EXPECT_EQ(ours, theirs);
    }
    std::string invariants = test_support::check_invariants(doc, parse(doc, Options::all()));
    EXPECT_EQ(invariants, "") << test_support::show(doc, {0, doc.size()});
  }
  EXPECT_LT(skipped, 400);
}

}  // namespace
}  // namespace quillet::markdown
