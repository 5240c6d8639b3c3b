#include "memo_files/annotation_spans.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <string>

namespace quillet::memo_files {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::string> describe(std::string_view text) {
  std::vector<std::string> out;
  for (const AnnotationSpan& s : parse_annotation_spans(text)) {
    out.push_back(std::string(s.id) + "|" + std::string(s.attributes) + "|" + std::to_string(s.open) + "," +
                  std::to_string(s.close) + "," + std::to_string(s.end));
  }
  return out;
}

TEST(AnnotationSpans, OneSpanWithItsOffsets) {
  std::string_view text = "[note]{#sel-1 .memo-annotation}";
  auto spans = parse_annotation_spans(text);
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0].id, "sel-1");
  EXPECT_EQ(spans[0].attributes, "sel-1 .memo-annotation");
  EXPECT_EQ(spans[0].open, 0u);
  EXPECT_EQ(spans[0].close, 5u);
  EXPECT_EQ(spans[0].end, text.size());
  // The views point into the text itself.
  EXPECT_EQ(spans[0].id.data(), text.data() + 8);
}

TEST(AnnotationSpans, AttributeBlocks) {
  struct Case {
    const char* text;
    std::vector<std::string> spans;
  };
  const Case cases[] = {
      {R"([x]{#a .memo-annotation data-comment="a } b" data-plan="p"})",
       {R"(a|a .memo-annotation data-comment="a } b" data-plan="p"|0,2,59)"}},
      {R"([x]{#a .memo-annotation data-comment="say \"}\" now"})",
       {R"(a|a .memo-annotation data-comment="say \"}\" now"|0,2,53)"}},
      {"[x]{#a   .memo-annotation}", {"a|a   .memo-annotation|0,2,26"}},
      {"[x]{#a\xC2\xA0.memo-annotation}", {"a|a\xC2\xA0.memo-annotation|0,2,25"}},
      {"[x]{#a .memo-annotation }", {"a|a .memo-annotation |0,2,25"}},
      {"[x]{#a .memo-annotation\n}", {"a|a .memo-annotation\n|0,2,25"}},
      {"[x]{#a.b .memo-annotation}", {}},
      {"[x]{#a}", {}},
      {"[x]{#a .other}", {}},
      {"[x]{#a .memo-annotationx}", {}},
      {"[x]{# a .memo-annotation}", {}},
      {"[x]{#}", {}},
      {"[x]{#a\xC3\xA9 .memo-annotation}", {}},
      {"[x]{#a .memo-annotation", {}},
      {"[x]{#a .memo-annotation data-comment=\"}", {}},
      {"[x]{#", {}},
      {"[x]{#\"", {}},
      {"[x] {#a .memo-annotation}", {}},
      // A first word that is no id ends the test, however far the block reaches.
      {"[x]{#a[x]{#b .memo-annotation}", {"b|b .memo-annotation|6,8,30"}},
      {"[x]{#a\"}\"[x]{#b .memo-annotation}", {"b|b .memo-annotation|9,11,33"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(describe(c.text), c.spans);
  }
}

TEST(AnnotationSpans, BracketsPairWithAStack) {
  struct Case {
    const char* text;
    std::vector<std::string> spans;
  };
  const Case cases[] = {
      {"\\[x]{#a .memo-annotation}", {}},
      {"[x\\]{#a .memo-annotation}", {}},
      {"] [x]{#a .memo-annotation}", {"a|a .memo-annotation|2,4,26"}},
      {"[a [b]{#x .memo-annotation}]", {"x|x .memo-annotation|3,5,27"}},
      {"[x [y] z]{#s .memo-annotation}", {"s|s .memo-annotation|0,8,30"}},
      // The unrecognised closing bracket takes its opening bracket with it.
      {"[a] b]{#s .memo-annotation}", {}},
      {"[outer [inner]{#b .memo-annotation} text]{#a .memo-annotation}",
       {"b|b .memo-annotation|7,13,35", "a|a .memo-annotation|0,40,62"}},
      {"[one]{#a .memo-annotation}\n\n[two]{#a .memo-annotation}",
       {"a|a .memo-annotation|0,4,26", "a|a .memo-annotation|28,32,54"}},
      // Scanning resumes after the closing brace: nothing inside an attribute block is a span.
      {R"([x]{#a .memo-annotation data-comment="[y]{#b .memo-annotation}"})",
       {R"(a|a .memo-annotation data-comment="[y]{#b .memo-annotation}"|0,2,64)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(describe(c.text), c.spans);
  }
}

TEST(AnnotationSpans, CodeAndHtmlHideSpans) {
  EXPECT_THAT(describe("`[x]{#a .memo-annotation}`"), IsEmpty());
  EXPECT_THAT(describe("```\n[x]{#a .memo-annotation}\n```\n"), IsEmpty());
  EXPECT_THAT(describe("    [x]{#a .memo-annotation}\n"), IsEmpty());
  EXPECT_THAT(describe("<div>\n[x]{#a .memo-annotation}\n</div>\n"), IsEmpty());
  EXPECT_THAT(describe("a <span title=\"[x]{#a .memo-annotation}\">b</span>"), IsEmpty());
  // Outside the code the span is found, with its offsets in the whole text.
  EXPECT_THAT(describe("`c` [x]{#a .memo-annotation}"), ElementsAre("a|a .memo-annotation|4,6,28"));
  // A code span inside the selected text does not hide the span around it.
  EXPECT_THAT(describe("[a `b` c]{#s .memo-annotation}"), ElementsAre("s|s .memo-annotation|0,8,30"));
}

TEST(AnnotationSpans, EmptyAndBrokenText) {
  EXPECT_THAT(describe(""), IsEmpty());
  EXPECT_THAT(describe("no spans here"), IsEmpty());
  EXPECT_THAT(describe("[x\xFF\xFE]{#a .memo-annotation} \\"), ElementsAre("a|a .memo-annotation|0,4,26"));
  EXPECT_THAT(describe("\\\xE2\x82"), IsEmpty());
}

// The close of one block found the plain way: a forward scan from just after its "{".
std::size_t close_by_forward_scan(std::string_view text, std::size_t bracket) {
  bool in_string = false;
  bool escaped = false;
  for (std::size_t i = bracket + 2; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '}') {
      return i;
    }
  }
  return std::string_view::npos;
}

TEST(BraceBlocks, EveryBlockClosesWhereAForwardScanFindsItsClose) {
  std::vector<std::string> texts = {"",          "]{",        "]{}",          "a]{b}c]{d",      "]{\"}\"}",
                                    "]{\"\\\"}\"}", "]{\"\\\\\"}", "]]{{]{}}",     "]{\"]{\"}\"}"};
  static const char* const pieces[] = {"]", "{", "}", "\"", "\\", "a", "]{", "\n"};
  std::mt19937 rng(3);
  for (int i = 0; i < 2000; ++i) {
    std::string text;
    for (std::size_t k = rng() % 30; k > 0; --k) text += pieces[rng() % std::size(pieces)];
    texts.push_back(std::move(text));
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    std::vector<std::size_t> brackets;
    for (std::size_t p = text.find("]{"); p != std::string::npos; p = text.find("]{", p + 1)) brackets.push_back(p);
    const std::vector<BraceBlock> blocks = find_brace_blocks(text);
    ASSERT_EQ(blocks.size(), brackets.size());
    for (std::size_t k = 0; k < blocks.size(); ++k) {
      EXPECT_EQ(blocks[k].bracket, brackets[k]);
      EXPECT_EQ(blocks[k].close, close_by_forward_scan(text, brackets[k]));
    }
  }
}

TEST(RangeSet, HoldsTheUnionOfRangesGivenInAnyOrder) {
  const RangeSet set({{10, 12}, {3, 6}, {2, 4}, {6, 7}, {8, 8}, {11, 12}});
  struct Case {
    std::size_t at;
    std::size_t skip;
  };
  const Case cases[] = {{0, 0}, {1, 1},   {2, 7},   {5, 7},   {6, 7},   {7, 7},
                        {8, 8}, {9, 9}, {10, 12}, {11, 12}, {12, 12}, {99, 99}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    EXPECT_EQ(set.skip(c.at), c.skip);
    EXPECT_EQ(set.contains(c.at), c.skip != c.at);
  }
  EXPECT_FALSE(RangeSet().contains(0));
}

TEST(ProtectedMarkdownRanges, CodeAndOptionallyHtml) {
  std::string text = "a `b` c\n\n```js\nx\n```\n\n    indented\n\n<div>\nd\n</div>\n\ne <i>f</i>\n";
  auto show = [&](const std::vector<markdown::Range>& ranges) {
    std::vector<std::string> out;
    for (const markdown::Range& r : ranges) out.push_back(text.substr(r.start, r.end - r.start));
    return out;
  };
  EXPECT_THAT(show(protected_markdown_ranges(text, false)),
              ElementsAre("`b`", "```js\nx\n```\n", "    indented\n"));
  EXPECT_THAT(show(protected_markdown_ranges(text, true)),
              ElementsAre("`b`", "```js\nx\n```\n", "    indented\n", "<div>\n", "d\n", "</div>\n", "<i>", "</i>"));
  EXPECT_THAT(protected_markdown_ranges("", true), IsEmpty());
}

}  // namespace
}  // namespace quillet::memo_files
