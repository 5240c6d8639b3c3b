#include "markdown/markdown.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "markdown/drawing_blocks.h"
#include "markdown/test_support.h"

namespace quillet::markdown {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

struct RangeCase {
  const char* name;
  std::string_view text;
  std::vector<std::string> expected;
  bool extensions = false;
};

// Each case lists every range-bearing construct with the exact bytes it covers.
const std::vector<RangeCase>& range_cases() {
  static const std::vector<RangeCase> cases = {
      {"inline link", "[a](b)", {R"~(link "[a](b)" -> "b" @ "b")~"}},
      {"image with pointy destination and title", R"~(![alt](<my file.png> "title"))~",
       {R"~(image "![alt](<my file.png> "title")" -> "my file.png" @ "my file.png")~"}},
      {"title and trailing space", R"~([link](/uri "title" ))~", {R"~(link "[link](/uri "title" )" -> "/uri" @ "/uri")~"}},
      {"balanced parentheses", "[link](foo(and(bar)))",
       {R"~(link "[link](foo(and(bar)))" -> "foo(and(bar))" @ "foo(and(bar))")~"}},
      {"escapes in destination", R"~([link](foo\)\:))~", {R"~(link "[link](foo\)\:)" -> "foo):" @ "foo\)\:")~"}},
      {"pointy destination with parenthesis", "[a](<b)c>)", {R"~(link "[a](<b)c>)" -> "b)c" @ "b)c")~"}},
      {"entity in destination", "[a](b&quot;c)", {R"~(link "[a](b&quot;c)" -> "b"c" @ "b&quot;c")~"}},
      {"code span inside link text", "[link *foo **bar** `#`*](/uri)",
       {R"~(link "[link *foo **bar** `#`*](/uri)" -> "/uri" @ "/uri")~", R"~(code "`#`")~"}},
      {"code span beats link", "[foo`](/uri)`", {R"~(code "`](/uri)`")~"}},
      {"raw HTML beats link", R"~([foo <bar attr="](baz)">)~", {R"~(inline_html "<bar attr="](baz)">")~"}},
      {"autolink beats link", "[foo<http://example.com/?search=](uri)>",
       {R"~(link "<http://example.com/?search=](uri)>" -> "http://example.com/?search=](uri)" @ "http://example.com/?search=](uri)")~"}},
      {"links do not nest", "[foo [bar](/uri)](/uri2)", {R"~(link "[bar](/uri)" -> "/uri" @ "/uri")~"}},
      {"links nest in images", "![[[foo](uri1)](uri2)](uri3)",
       {R"~(image "![[[foo](uri1)](uri2)](uri3)" -> "uri3" @ "uri3")~", R"~(link "[foo](uri1)" -> "uri1" @ "uri1")~"}},
      {"line ending in destination", "[a](b\nc)", {}},
      {"destination and title on their own lines", "[a](\nb\n\"t\"\n)",
       {R"~(link "[a](\nb\n"t"\n)" -> "b" @ "b")~"}},
      {"full reference", "[foo][bar]\n\n[bar]: /url \"title\"",
       {R"~(link "[foo][bar]" -> "/url" @ "/url")~", R"~(definition "[bar]: /url "title"" -> "/url" @ "/url")~"}},
      {"multi-line label", "[Foo\n  bar]: /url\n\n[Baz][Foo bar]",
       {R"~(link "[Baz][Foo bar]" -> "/url" @ "/url")~", R"~(definition "[Foo\n  bar]: /url" -> "/url" @ "/url")~"}},
      {"title across a blank line is no definition", "[foo]: /url 'title\n\nwith blank line'\n\n[foo]", {}},
      {"case folding of labels", "[ẞ]\n\n[SS]: /url",
       {R"~(link "[ẞ]" -> "/url" @ "/url")~", R"~(definition "[SS]: /url" -> "/url" @ "/url")~"}},
      {"definition in a block quote", "> [foo]: /url\n> [foo]",
       {R"~(link "[foo]" -> "/url" @ "/url")~", R"~(definition "[foo]: /url" -> "/url" @ "/url")~"}},
      {"definition over lines", "   [foo]: \n      /url  \n           'the title'  \n\n[foo]",
       {R"~(link "[foo]" -> "/url" @ "/url")~",
        R"~(definition "[foo]: \n      /url  \n           'the title'" -> "/url" @ "/url")~"}},
      {"text after the title", "[foo]: /url \"title\" ok", {}},
      {"title line that is not a title", "[foo]: /url\n\"title\" ok",
       {R"~(definition "[foo]: /url" -> "/url" @ "/url")~"}},
      {"empty pointy destination", "[a]: <>\n\n[a]",
       {R"~(link "[a]" -> "" @ "")~", R"~(definition "[a]: <>" -> "" @ "")~"}},
      {"escapes and entities in a definition", "[x]: a\\&b&amp;c\n\n[x]",
       {R"~(link "[x]" -> "a&b&c" @ "a\&b&amp;c")~", R"~(definition "[x]: a\&b&amp;c" -> "a&b&c" @ "a\&b&amp;c")~"}},
      {"first definition wins", "[a]\n[b]\n\n[A]: 1\n[B]: 2\n[a]: 3\n",
       {R"~(link "[a]" -> "1" @ "1")~", R"~(link "[b]" -> "2" @ "2")~", R"~(definition "[A]: 1" -> "1" @ "1")~",
        R"~(definition "[B]: 2" -> "2" @ "2")~"}},
      {"definition before a setext underline", "[x]: y.png\n===", {R"~(definition "[x]: y.png" -> "y.png" @ "y.png")~"}},
      {"definition over two lines", "  [x]:\n  y.png\n\n[x]",
       {R"~(link "[x]" -> "y.png" @ "y.png")~", R"~(definition "[x]:\n  y.png" -> "y.png" @ "y.png")~"}},
      {"code span with inner backtick", "`` foo ` bar ``", {R"~(code "`` foo ` bar ``")~"}},
      {"unmatched backtick run", "```foo``", {}},
      {"backslash inside code", "`foo\\`bar`", {R"~(code "`foo\`")~"}},
      {"code span beats HTML", "`<a href=\"`\">`", {R"~(code "`<a href="`")~"}},
      {"HTML beats code span", "<a href=\"`\">`", {R"~(inline_html "<a href="`">")~"}},
      {"URI autolink", "<http://foo.bar.baz/test?q=hello&id=22&boolean>",
       {R"~(link "<http://foo.bar.baz/test?q=hello&id=22&boolean>" -> "http://foo.bar.baz/test?q=hello&id=22&boolean" @ "http://foo.bar.baz/test?q=hello&id=22&boolean")~"}},
      {"email autolink", "<foo@bar.example.com>",
       {R"~(link "<foo@bar.example.com>" -> "mailto:foo@bar.example.com" @ "foo@bar.example.com")~"}},
      {"inline HTML over a line ending", "<a  /><b2\ndata=\"foo\" ><c>",
       {R"~(inline_html "<a  />")~", R"~(inline_html "<b2\ndata="foo" >")~", R"~(inline_html "<c>")~"}},
      {"inline HTML in text over lines", "Hello <img src=\"a.png\"\nalt=\"x\"> there\n",
       {R"~(inline_html "<img src="a.png"\nalt="x">")~"}},
      {"comment block", "<!-- a comment -->x", {R"~(html_block "<!-- a comment -->x")~", R"~(html "<!-- a comment -->x")~"}},
      {"indented code in a list item", "- a\n- b\n\n      code", {R"~(code_block "    code")~"}},
      {"indented code after a paragraph in an item",
       "1.  A paragraph\n    with two lines.\n\n        indented code\n\n    > A block quote.",
       {R"~(code_block "    indented code\n")~"}},
      {"indented code in a block quote", ">     code", {R"~(code_block "    code")~"}},
      {"tab indentation is code", "\t[not code](x)", {R"~(code_block "\t[not code](x)")~"}},
      {"tab continuation of a list item", "- a\n\t[x](y)", {R"~(link "[x](y)" -> "y" @ "y")~"}},
      {"tab after a block quote marker", "> a\n>\tb [c](d)", {R"~(link "[c](d)" -> "d" @ "d")~"}},
      {"indented code drops trailing blank lines", "    code\n\n\n    more\n\n\ntext",
       {R"~(code_block "    code\n\n\n    more\n")~"}},
      {"fence needs the same character", "```\naaa\n~~~\n```", {R"~(code_block "```\naaa\n~~~\n```")~"}},
      {"indented fence", " ```\n aaa\naaa\n```", {R"~(code_block "```\n aaa\naaa\n```")~"}},
      {"fence closed by its container", "> ```\n> aaa\n\nbbb", {R"~(code_block "```\n> aaa\n")~"}},
      {"fence in a list item", "* a\n\n  ```\n  [x](y)\n  ```\n* b", {R"~(code_block "```\n  [x](y)\n  ```\n")~"}},
      {"CRLF line endings", "a\r\n[b](c)\r\n\r\n```\r\nx\r\n```\r\n",
       {R"~(link "[b](c)" -> "c" @ "c")~", R"~(code_block "```\r\nx\r\n```\r\n")~"}},
      {"HTML block ends at a blank line", "<div>\n*hello*\n         <foo><a>\n\nx",
       {R"~(html_block "<div>\n*hello*\n         <foo><a>\n")~", R"~(html "<div>\n")~", R"~(html "*hello*\n")~",
        R"~(html "         <foo><a>\n")~"}},
      {"HTML block, paragraph, HTML block",
       "<table><tr><td>\n<pre>\n**Hello**,\n\n_world_.\n</pre>\n</td></tr></table>",
       {R"~(html_block "<table><tr><td>\n<pre>\n**Hello**,\n")~", R"~(html "<table><tr><td>\n")~", R"~(html "<pre>\n")~",
        R"~(html "**Hello**,\n")~", R"~(inline_html "</pre>")~", R"~(html_block "</td></tr></table>")~",
        R"~(html "</td></tr></table>")~"}},
      {"script block holds links", "<script>\nx [a](b)\n</script>\n[c](d)\n",
       {R"~(html_block "<script>\nx [a](b)\n</script>\n")~", R"~(html "<script>\n")~", R"~(html "x [a](b)\n")~",
        R"~(html "</script>\n")~", R"~(link "[c](d)" -> "d" @ "d")~"}},
      {"Markdown between HTML blocks", "<div>\n\n[a](b)\n</div>",
       {R"~(html_block "<div>\n")~", R"~(html "<div>\n")~", R"~(link "[a](b)" -> "b" @ "b")~", R"~(html_block "</div>")~",
        R"~(html "</div>")~"}},
      // Extensions.
      {"pipe in a code span splits a table cell", "| a | `b|c` |\n|---|:-:|\n| [x](y) | z |",
       {R"~(code "`b|c`")~", R"~(link "[x](y)" -> "y" @ "y")~"}, true},
      {"table under a paragraph line", "para\n| h |\n|---|\n| r [a](b) |",
       {R"~(table "| h |\n|---|\n| r [a](b) |")~", R"~(link "[a](b)" -> "b" @ "b")~"}, true},
      {"footnotes",
       "Text[^1] and [^note].\n\n[^1]: Foot [a](b.png)\n    continued [c](d)\n\n[^x]: y.png",
       {R"~(footnote_reference "[^1]")~", R"~(footnote_reference "[^note]")~",
        R"~(footnote_definition "[^1]: Foot [a](b.png)\n    continued [c](d)\n\n")~",
        R"~(link "[a](b.png)" -> "b.png" @ "b.png")~", R"~(link "[c](d)" -> "d" @ "d")~",
        R"~(footnote_definition "[^x]: y.png")~"},
       true},
      {"math is opaque", "$x [a](b) y$ and $$[c](d)$$ and $5 [e](f) costs $6",
       {R"~(math "$x [a](b) y$")~", R"~(display_math "$$[c](d)$$")~", R"~(link "[e](f)" -> "f" @ "f")~"}, true},
      {"wiki links", "[[Wiki Page]] and [[target|shown text]] and ![[img.png]]",
       {R"~(link "[[Wiki Page]]" -> "Wiki Page" @ "Wiki Page")~", R"~(link "[[target|shown text]]" -> "target" @ "target")~",
        R"~(image "![[img.png]]" -> "img.png" @ "img.png")~"},
       true},
      {"YAML metadata", "---\ntitle: [a](b)\n---\n[c](d)",
       {R"~(metadata_block "---\ntitle: [a](b)\n---\n")~", R"~(link "[c](d)" -> "d" @ "d")~"}, true},
      {"plus metadata", "+++\nx = \"[a](b)\"\n+++", {R"~(metadata_block "+++\nx = "[a](b)"\n+++")~"}, true},
      {"task markers", "- [ ] task [a](b)\n- [x] done\n- [y] not\n\n[y]: z",
       {R"~(task_marker "[ ]")~", R"~(link "[a](b)" -> "b" @ "b")~", R"~(task_marker "[x]")~",
        R"~(link "[y]" -> "z" @ "z")~", R"~(definition "[y]: z" -> "z" @ "z")~"},
       true},
      {"definition list", "Term [a](b)\n: Definition [c](d)\n: Second `code`",
       {R"~(link "[a](b)" -> "b" @ "b")~", R"~(link "[c](d)" -> "d" @ "d")~", R"~(code "`code`")~"}, true},
  };
  return cases;
}

TEST(MarkdownRanges, ConstructsCoverExactlyTheirBytes) {
  for (const RangeCase& c : range_cases()) {
    SCOPED_TRACE(c.name);
    Document doc = parse(c.text, c.extensions ? Options::all() : Options{});
    EXPECT_THAT(test_support::summarize(c.text, doc), ElementsAreArray(c.expected));
    EXPECT_EQ(test_support::check_invariants(c.text, doc), "");
  }
}

std::vector<std::string> block_outline(std::string_view text, const Document& doc) {
  std::vector<std::string> out;
  for (const Event& e : doc.events) {
    if (e.type == EventType::start && e.element != Element::link && e.element != Element::image) {
      out.push_back(std::string(test_support::element_name(e.element)) + " " + test_support::show(text, e.range));
    }
  }
  return out;
}

TEST(MarkdownBlocks, ContainersAndLeavesHaveTheirRanges) {
  std::string_view text = "# Title\n\n> quote\nlazy\n\n- one\n  - two\n\n1. x\n\n---\n";
  Document doc = parse(text);
  EXPECT_THAT(block_outline(text, doc),
              ElementsAre(R"~(heading "# Title\n")~", R"~(block_quote "> quote\nlazy\n")~",
                          R"~(paragraph "quote\nlazy\n")~", R"~(list "- one\n  - two\n\n")~",
                          R"~(item "- one\n  - two\n\n")~", R"~(paragraph "one\n")~", R"~(list "- two\n\n")~",
                          R"~(item "- two\n\n")~", R"~(paragraph "two\n")~", R"~(list "1. x\n\n")~", R"~(item "1. x\n\n")~",
                          R"~(paragraph "x\n")~"));
  EXPECT_EQ(test_support::check_invariants(text, doc), "");
}

TEST(MarkdownBlocks, CodeBlocksKeepInfoAndLines) {
  std::string_view text = "```  Excalidraw&#32;x \\* \nline one\n\n  line two\n```\n";
  Document doc = parse(text);
  ASSERT_EQ(doc.code_blocks.size(), 1u);
  EXPECT_TRUE(doc.code_blocks[0].fenced);
  EXPECT_EQ(doc.code_blocks[0].info, "Excalidraw x *");
  EXPECT_EQ(test_support::show(text, doc.code_blocks[0].info_range), R"~("Excalidraw&#32;x \*")~");
  std::vector<std::string> lines;
  for (const Event& e : doc.events) {
    if (e.type == EventType::text) lines.push_back(test_support::show(text, e.range));
  }
  EXPECT_THAT(lines, ElementsAre(R"~("line one\n")~", R"~("\n")~", R"~("  line two\n")~"));
}

// The lines of code and HTML blocks inside containers, white-space-only lines included: a container takes off its
// own columns and no more, so such a line keeps the indentation beyond them.
TEST(MarkdownBlocks, WhiteSpaceLinesInContainersKeepTheirContentIndentation) {
  struct Case {
    const char* name;
    std::string_view text;
    std::vector<std::string> lines;  // the text and html events' slices
  };
  const Case cases[] = {
      {"indented code in a list item", "- a\n\n      b\n        \n      c\n",
       {R"~(text "a")~", R"~(text "b\n")~", R"~(text "  \n")~", R"~(text "c\n")~"}},
      {"fenced code in a list item", "- ```\n  a\n      \n  b\n  ```\n",
       {R"~(text "a\n")~", R"~(text "    \n")~", R"~(text "b\n")~"}},
      {"HTML block in a list item", "- <pre>\n  a\n     \n  </pre>\n",
       {R"~(html "<pre>\n")~", R"~(html "a\n")~", R"~(html "   \n")~", R"~(html "</pre>\n")~"}},
      {"fenced code in a definition", "Term\n: ```\n  a\n      \n  ```\n",
       {R"~(text "Term")~", R"~(text "a\n")~", R"~(text "    \n")~"}},
      {"indented code in a footnote", "[^1]: x\n\n        code\n           \n        more\n",
       {R"~(text "x")~", R"~(text "code\n")~", R"~(text "   \n")~", R"~(text "more\n")~"}},
      {"short white space line in a list item", "- a\n\n      b\n \n      c\n",
       {R"~(text "a")~", R"~(text "b\n")~", R"~(text "\n")~", R"~(text "c\n")~"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc = parse(c.text, Options::all());
    std::vector<std::string> lines;
    for (const Event& e : doc.events) {
      if (e.type == EventType::text) lines.push_back("text " + test_support::show(c.text, e.range));
      if (e.type == EventType::html) lines.push_back("html " + test_support::show(c.text, e.range));
    }
    EXPECT_THAT(lines, ElementsAreArray(c.lines));
    EXPECT_EQ(test_support::check_invariants(c.text, doc), "");
  }
}

TEST(MarkdownBlocks, HeadingAttributesAndAlertsAreNotContent) {
  std::string_view text = "# Heading `x` {#id .cls}\n\n> [!WARNING]\n> Body\n";
  Document doc = parse(text, Options::all());
  std::vector<std::string> texts;
  std::uint32_t alert = 0;
  for (const Event& e : doc.events) {
    if (e.type == EventType::text) texts.push_back(test_support::show(text, e.range));
    if (e.type == EventType::start && e.element == Element::block_quote) alert = e.data;
  }
  EXPECT_THAT(texts, ElementsAre(R"~("Heading ")~", R"~("Body")~"));
  EXPECT_EQ(alert, 4u);
}

TEST(MarkdownInlines, LineBreaks) {
  std::string_view text = "a  \nb\\\nc\nd";
  Document doc = parse(text);
  std::vector<std::string> got;
  for (const Event& e : doc.events) {
    if (e.type == EventType::hard_break) got.push_back("hard " + test_support::show(text, e.range));
    if (e.type == EventType::soft_break) got.push_back("soft " + test_support::show(text, e.range));
    if (e.type == EventType::text) got.push_back("text " + test_support::show(text, e.range));
  }
  EXPECT_THAT(got, ElementsAre(R"~(text "a")~", R"~(hard "  \n")~", R"~(text "b")~", R"~(hard "\\n")~", R"~(text "c")~",
                               R"~(soft "\n")~", R"~(text "d")~"));
}

TEST(MarkdownInlines, ReferenceFormsCarryTheirLabel) {
  std::string_view text = "[a][Ref] [Ref][] [Ref] ![Ref]\n\n[ref]: <x y> 'T'\n";
  Document doc = parse(text);
  std::vector<std::string> got;
  for (const Event& e : doc.events) {
    if (e.type != EventType::start || (e.element != Element::link && e.element != Element::image)) continue;
    const Link& l = doc.link(e);
    got.push_back(fmt::format("{} {} label {} title {}", static_cast<int>(l.type), test_support::show(text, l.text),
                              test_support::show(text, l.label_range), l.title));
  }
  EXPECT_THAT(got, ElementsAre(R"~(1 "a" label "Ref" title T)~", R"~(2 "Ref" label "Ref" title T)~",
                               R"~(3 "Ref" label "Ref" title T)~", R"~(3 "Ref" label "Ref" title T)~"));
  ASSERT_NE(doc.find_definition("  REF "), nullptr);
  EXPECT_EQ(doc.find_definition("REF")->destination, "x y");
  EXPECT_EQ(doc.find_definition("other"), nullptr);
}

// A link label needs a character that is not white space: brackets around white space after a shortcut reference
// are text, not a second label.
TEST(MarkdownInlines, BlankSecondBracketsLeaveAShortcutReference) {
  struct Case {
    std::string_view text;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"[r][ ]\n\n[r]: /u\n", {R"~(link "[r]" label "r")~", R"~(text "r")~", R"~(text "[ ]")~"}},
      {"[r][ \t ] x\n\n[r]: /u\n", {R"~(link "[r]" label "r")~", R"~(text "r")~", R"~(text "[ \t ] x")~"}},
      {"[r][\n]\n\n[r]: /u\n",
       {R"~(link "[r]" label "r")~", R"~(text "r")~", R"~(text "[")~", R"~(soft "\n")~", R"~(text "]")~"}},
      {"[a][ r ]\n\n[r]: /u\n", {R"~(link "[a][ r ]" label " r ")~", R"~(text "a")~"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(test_support::show(c.text, {0, c.text.size()}));
    Document doc = parse(c.text);
    std::vector<std::string> got;
    for (const Event& e : doc.events) {
      if (e.type == EventType::start && e.element == Element::link) {
        got.push_back("link " + test_support::show(c.text, e.range) + " label " + test_support::show(c.text, doc.link(e).label_range));
      }
      if (e.type == EventType::text) got.push_back("text " + test_support::show(c.text, e.range));
      if (e.type == EventType::soft_break) got.push_back("soft " + test_support::show(c.text, e.range));
    }
    EXPECT_THAT(got, ElementsAreArray(c.events));
  }
}

TEST(MarkdownText, LabelsAndEscapes) {
  EXPECT_EQ(normalize_label("  Foo \t\n BAR  "), "foo bar");
  EXPECT_EQ(normalize_label("ẞ"), "ss");
  EXPECT_EQ(normalize_label("ΑΓΩ"), "αγω");
  EXPECT_EQ(normalize_label("\xff\xfe X"), "\xff\xfe x");  // bytes that are not UTF-8 stay as they are
  EXPECT_EQ(unescape(R"~(\*a\b &amp; &#65;&#x42; &bogus; &#0; &copy;)~"), "*a\\b & AB &bogus; \xEF\xBF\xBD \xC2\xA9");
}

TEST(DrawingBlocks, TrimmedLinesOfExcalidrawBlocks) {
  std::string_view text =
      "```Excalidraw  extra\n  first.excalidraw  \n\n\tsecond.png\n```\n"
      "```excalidrawx\nno.png\n```\n"
      "> ~~~ excalidraw\n> quoted.png\n\n    ```excalidraw\n    indented.png\n    ```\n";
  std::vector<std::string> got;
  for (const DrawingBlockReference& r : drawing_block_references(text)) {
    EXPECT_EQ(text.substr(r.range.start, r.range.end - r.range.start), r.text);
    got.push_back(r.text + " | " + r.info);
  }
  EXPECT_THAT(got, ElementsAre("first.excalidraw | Excalidraw  extra", "second.png | Excalidraw  extra",
                               "quoted.png | excalidraw"));
}

}  // namespace
}  // namespace quillet::markdown
