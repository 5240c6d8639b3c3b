#include "memo_files/annotation_spans.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
