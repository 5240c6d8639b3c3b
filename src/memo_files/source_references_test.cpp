#include "memo_files/source_references.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace quillet::memo_files {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// "target @ start..end" plus " image" for images and " drawing(info)" for drawing lines; each line also checks that
// the range holds the written target.
std::vector<std::string> describe_references(std::string_view text) {
  std::vector<std::string> out;
  for (const SourceReference& r : collect_source_references(text)) {
    out.push_back(r.target + " @ " + std::to_string(r.start) + ".." + std::to_string(r.end) + (r.image ? " image" : "") +
                  (r.drawing_info ? " drawing(" + *r.drawing_info + ")" : "") + " \"" +
                  std::string(text.substr(r.start, r.end - r.start)) + "\"");
  }
  return out;
}

TEST(SourceReferences, MarkdownLinksAndImages) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> refs;
  };
  const Case cases[] = {
      {"inline link", "[a](b)", {R"(b @ 4..5 "b")"}},
      {"image in angle brackets with a space", "![x](<my file.png>)", {R"(my file.png @ 6..17 image "my file.png")"}},
      {"title is not part of the range", "[a](b.png \"The title\")", {R"(b.png @ 4..9 "b.png")"}},
      {"escapes and entities are resolved in the target", "[a](my\\_file&amp;x.png)",
       {R"(my_file&x.png @ 4..22 "my\_file&amp;x.png")"}},
      {"link inside inline code", "`[a](b.png)`", {}},
      {"link inside a fenced code block", "```\n[a](b.png)\n```\n", {}},
      {"link inside an indented code block", "    [a](b.png)\n", {}},
      {"reference link gives its definition", "[photo][r]\n\n[r]: x.png\n", {R"(x.png @ 17..22 "x.png")"}},
      {"definition used by an image", "![photo][r] [text][r]\n\n[r]: <x y.png> \"t\"\n",
       {R"(x y.png @ 29..36 image "x y.png")"}},
      {"shortcut image and case-insensitive label", "![R]\n\n[r]: x.png\n", {R"(x.png @ 11..16 image "x.png")"}},
      {"unused definition", "[r]: ./x.png?v=2#top\n", {R"(./x.png?v=2#top @ 5..20 "./x.png?v=2#top")"}},
      {"autolinks and wiki links give nothing", "<http://x.y/a.png> [[page.png]] ![[img.png]]", {}},
      {"nested image in a link", "[![inner](i.png)](o.png)",
       {R"(i.png @ 10..15 image "i.png")", R"(o.png @ 18..23 "o.png")"}},
      {"link across a block quote line", "> [multi\n> line](ml.png)\n", {R"(ml.png @ 17..23 "ml.png")"}},
      {"destination on a block quote continuation line", "> see [x](\n> y.png) end", {R"(y.png @ 13..18 "y.png")"}},
      {"destination in angle brackets on a block quote continuation line", "> ![x](\n> <y z.png>)",
       {R"(y z.png @ 11..18 image "y z.png")"}},
      {"definition destination on a block quote continuation line", "> [r]:\n> y.png\n\n[r]",
       {R"(y.png @ 9..14 "y.png")"}},
      {"label holding raw HTML with a closing bracket", "see [a <span title=\"]\">b</span>](x.png) end",
       {R"(x.png @ 33..38 "x.png")"}},
      {"label holding raw HTML with an opening bracket", "see [a <span title=\"[\">b</span>](x.png) end",
       {R"(x.png @ 33..38 "x.png")"}},
      {"empty destinations", "[a]() [b](<>)", {R"( @ 11..11 "")"}},
      {"link in a list item after a tab", "1. x\n   \t[tab](t.png)\n", {R"(t.png @ 15..20 "t.png")"}},
      {"link in a table cell", "| a | b |\n|---|---|\n| [c](d.png) | e |\n", {R"(d.png @ 26..31 "d.png")"}},
      {"footnote definition holds a link", "x[^1]\n\n[^1]: see [f](f.png)\n", {R"(f.png @ 21..26 "f.png")"}},
      {"footnote label is not a reference", "[^1]: foot.png\n\nText[^1]\n", {}},
      {"math is not link syntax", "$[a](b.png)$", {}},
      {"front matter is not Markdown", "---\nimage: [a](b.png)\n---\ntext\n", {}},
      {"nothing to find", "plain *text* with (parentheses) and [brackets]", {}},
      {"empty text", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(describe_references(c.text), c.refs);
  }
}

TEST(SourceReferences, AnnotationSpans) {
  // The selected text is searched; the attribute block never is.
  std::string_view text = R"([see [a](b.png)]{#s1 .memo-annotation data-comment="[c](d.png) <img src=e.png>"})";
  EXPECT_THAT(describe_references(text), ElementsAre(R"(b.png @ 9..14 "b.png")"));
  // A span whose selected text is a link: the link's label closes at the span's own bracket.
  EXPECT_THAT(describe_references("[[a](b.png)]{#s .memo-annotation}"), ElementsAre(R"(b.png @ 5..10 "b.png")"));
}

TEST(SourceReferences, HtmlAttributes) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> refs;
  };
  const Case cases[] = {
      {"img with src and srcset", R"(<img src="a.png" srcset="b.png 1x, c.png 2x">)",
       {R"(a.png @ 10..15 image "a.png")", R"(b.png @ 25..30 image "b.png")", R"(c.png @ 35..40 image "c.png")"}},
      {"upper-case HREF without quotes", "<a HREF=doc.pdf>x</a>", {R"(doc.pdf @ 8..15 "doc.pdf")"}},
      {"video poster and src", "<video poster='p.jpg' src='v.mp4'></video>",
       {R"(p.jpg @ 15..20 image "p.jpg")", R"(v.mp4 @ 27..32 "v.mp4")"}},
      {"empty src", R"(<img src="">)", {R"( @ 10..10 image "")"}},
      {"img inside a comment", R"(<!-- <img src="a.png"> -->)", {}},
      {"script src", R"(<script src="s.js"></script>)", {}},
      {"img inside a title element", R"(<title><img src="a.png"></title><img src="b.png">)",
       {R"(b.png @ 42..47 image "b.png")"}},
      {"source srcset with descriptors and commas", R"(<source srcset="a.png, b.png 2x,c.png (x, y) 3w,d.png">)",
       {R"(a.png @ 16..21 image "a.png")", R"(b.png @ 23..28 image "b.png")", R"(c.png @ 32..37 image "c.png")",
        R"(d.png @ 48..53 image "d.png")"}},
      {"tag over HTML block lines", "<img\n  src=\"a.png\"\n  alt=\"x\">\n", {R"(a.png @ 12..17 image "a.png")"}},
      {"inline HTML over lines", "Text <img\nsrc=\"a.png\"> more", {R"(a.png @ 15..20 image "a.png")"}},
      {"attributes without values and stray quotes", R"(<div download "x" = href='h.txt'>)",
       {R"(h.txt @ 26..31 "h.txt")"}},
      {"malformed tag is not raw HTML in a paragraph", R"(a <a download "x" = href='h.txt'>)", {}},
      {"unterminated quoted value runs to the end of the run", "<a href=\"x.png", {}},
      {"closing tags and processing instructions", "</a href=\"x\"> <?php src=\"y\" ?>", {}},
      {"HTML in inline code", "`<img src=\"a.png\">`", {}},
      {"raw text element closed in upper case", R"(<SCRIPT>x</Script><img src="a.png">)",
       {R"(a.png @ 28..33 image "a.png")"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(describe_references(c.text), c.refs);
  }
}

TEST(SourceReferences, DrawingBlocks) {
  std::string text =
      "```excalidraw\n  drawing.excalidraw  \n```\n\n[a](x.png)\n\n[r]: y.png\n\n```Excalidraw json\nz.png\n```\n";
  EXPECT_THAT(describe_references(text), ElementsAre(R"(drawing.excalidraw @ 16..34 drawing(excalidraw) "drawing.excalidraw")",
                                          R"(x.png @ 46..51 "x.png")", R"(y.png @ 59..64 "y.png")",
                                          R"(z.png @ 85..90 drawing(Excalidraw json) "z.png")"));
}

TEST(FindLabelClose, Rules) {
  const RangeSet none;
  std::string_view text = "x [a [b] \\] c] d";
  EXPECT_EQ(find_label_close(text, 0, text.size(), none), 13u);
  EXPECT_EQ(find_label_close(text, 5, text.size(), none), 7u);
  EXPECT_EQ(find_label_close(text, 0, 10, none), std::nullopt);
  EXPECT_EQ(find_label_close("no bracket", 0, 10, none), std::nullopt);
  EXPECT_EQ(find_label_close(text, 4, 4, none), std::nullopt);
  // A protected range is jumped over, also when it holds brackets.
  std::string_view code = "[a `]` b](c)";
  EXPECT_EQ(find_label_close(code, 0, code.size(), RangeSet({{3, 6}})), 8u);
  // Overlapping and touching ranges are jumped over as one.
  EXPECT_EQ(find_label_close(code, 0, code.size(), RangeSet({{4, 5}, {3, 4}, {3, 5}, {5, 6}})), 8u);
  EXPECT_EQ(find_label_close(code, 0, code.size(), none), 4u);
  // The bounds are clamped to the text.
  EXPECT_EQ(find_label_close("[a", 0, 100, none), std::nullopt);
}

}  // namespace
}  // namespace quillet::memo_files
