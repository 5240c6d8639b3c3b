// Span and reference scans over random texts: they never fail, and what they report lies where it says.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "memo_files/annotation_spans.h"
#include "memo_files/attachment_references.h"
#include "memo_files/source_references.h"

namespace quillet::memo_files {
namespace {

TEST(MemoMarkdownRobustness, RandomTexts) {
  static const char* const pieces[] = {"[", "]", "(", ")", "{#", "}", "a", " ", "\n", "\\", "\"", "'", "`", "<",
                                       ">", "<img src=", "<a href='", "srcset=\"", ", ", " 2x", "<!--", "-->",
                                       ".memo-annotation", "{#s1 .memo-annotation}", "](x.png)", "[r]: ", "```",
                                       "excalidraw\n", "<script>", "</script>", "\xC2\xA0", "\xFF", "=", "/"};
  std::mt19937 rng(5);
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    std::size_t count = rng() % 40;
    for (std::size_t k = 0; k < count; ++k) text += pieces[rng() % std::size(pieces)];
    SCOPED_TRACE(text);
    for (const AnnotationSpan& s : parse_annotation_spans(text)) {
      ASSERT_LT(s.open, s.close);
      ASSERT_LE(s.end, text.size());
      ASSERT_EQ(text[s.open], '[');
      ASSERT_EQ(text.substr(s.close, 3), "]{#");
      ASSERT_EQ(text[s.end - 1], '}');
      ASSERT_EQ(s.attributes.data(), text.data() + s.close + 3);
    }
    std::size_t last_start = 0;
    bool first = true;
    for (const SourceReference& r : collect_source_references(text)) {
      ASSERT_LE(r.start, r.end);
      ASSERT_LE(r.end, text.size());
      if (!first) {
        ASSERT_GT(r.start, last_start);
      }
      first = false;
      last_start = r.start;
    }
  }
}

// Unlinking only ever deletes bytes, and what it returns references none of the unlinked files.
TEST(MemoMarkdownRobustness, UnlinkOnlyDeletes) {
  static const char* const pieces[] = {"[", "]", "(", ")", "![", "x.png", "y.png", "](x.png)", "](<x.png>)", "[r]",
                                       "\n[r]: x.png\n", " ", "\n", "> ", "- ", "\\", "`", "```excalidraw\n",
                                       "```\n", "    ", "<img src=x.png>", "{#s .memo-annotation}", "\"t\"", "a"};
  std::mt19937 rng(11);
  int rewritten = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    std::size_t count = rng() % 30;
    for (std::size_t k = 0; k < count; ++k) text += pieces[rng() % std::size(pieces)];
    SCOPED_TRACE(text);
    core::Result<std::string> result = unlink_attachment_references(text, {"x.png"});
    if (!result) continue;
    if (*result != text) ++rewritten;
    ASSERT_FALSE(referenced_attachment_names(*result).contains("x.png"));
    std::size_t at = 0;
    for (char c : *result) {
      at = text.find(c, at);
      ASSERT_NE(at, std::string::npos) << *result;
      ++at;
    }
  }
  EXPECT_GT(rewritten, 300);  // the texts exercise the rewrite, not only the refusals
}

TEST(MemoMarkdownRobustness, LongRunsStayFast) {
  std::string scripts;
  for (int i = 0; i < 20000; ++i) scripts += "<script>x</script>";
  std::string links;
  for (int i = 0; i < 20000; ++i) links += "[a](b.png) ";
  std::string spans;
  for (int i = 0; i < 20000; ++i) spans += "[";
  for (int i = 0; i < 20000; ++i) spans += "x]{#s .memo-annotation}";
  EXPECT_TRUE(collect_source_references(scripts).empty());
  EXPECT_EQ(collect_source_references(links).size(), 20000u);
  EXPECT_EQ(parse_annotation_spans(spans).size(), 20000u);
  // Many attribute blocks that never close, or that all close at the very end: each block's close is found once.
  for (std::string_view unit : {"[x]{#", "[x]{#a", "[x]{#a \"\\\""}) {
    SCOPED_TRACE(unit);
    std::string blocks;
    for (int i = 0; i < 20000; ++i) blocks += unit;
    EXPECT_TRUE(parse_annotation_spans(blocks).empty());
    EXPECT_TRUE(parse_annotation_spans(blocks + "\"}").empty());
  }
}

}  // namespace
}  // namespace quillet::memo_files
