#include "memos/selection_source/annotation_markup.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "memos/selection_source/legacy_anchors.h"
#include "memos/selection_source/logical_selections.h"

namespace quillet::memos {

void PrintTo(const AnnotationAttribute& a, std::ostream* os) {
  *os << "{" << a.name << "=" << ::testing::PrintToString(a.value) << " " << a.start << ".." << a.end << "}";
}

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using Strings = std::vector<std::string>;

TEST(AnnotationAttributes, ParsesValuesAndTheirExtents) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<AnnotationAttribute> expected;
  };
  const Case cases[] = {
      {"class only", "a .memo-annotation", {}},
      {"class and a trailing blank", "a .memo-annotation ", {}},
      {"a plan", "s1 .memo-annotation data-plan=\"p1\"", {{"data-plan", "p1", 19, 34}}},
      {"two attributes keep their order and separators",
       "s1 .memo-annotation data-comment=\"c\"\t\tdata-plan=\"p\"",
       {{"data-comment", "c", 19, 36}, {"data-plan", "p", 36, 51}}},
      {"a brace and escaped quotes in a value", "a .memo-annotation data-comment=\"x}\\\"y\\\"\"",
       {{"data-comment", "x}\"y\"", 18, 41}}},
      {"JSON escapes are decoded", "a .memo-annotation data-comment=\"\\u00e9\\n\\\\\"",
       {{"data-comment", "\xC3\xA9\n\\", 18, 44}}},
      {"Unicode white space separates",
       "a\xC2\xA0.memo-annotation\xE2\x80\x83" "data-linked-memo=\"m\"",
       {{"data-linked-memo", "m", 19, 42}}},
      {"a discussion value stays JSON text", "a .memo-annotation data-comments=\"[]\"",
       {{"data-comments", "[]", 18, 37}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto parsed = parse_annotation_attributes(c.text);
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message();
    EXPECT_EQ(*parsed, c.expected);
    // Removing an attribute's extent removes it with its separator.
    if (!c.expected.empty()) {
      std::string without = c.text;
      without.erase(c.expected[0].start, c.expected[0].end - c.expected[0].start);
      EXPECT_THAT(without, Not(HasSubstr(c.expected[0].name + "=")));
    }
  }
}

TEST(AnnotationAttributes, RefusesMalformedBlocksWithTheFirstRuleBroken) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"a", "Invalid annotation class"},
      {"a .memo-annotatio", "Invalid annotation class"},
      {"a memo-annotation", "Invalid annotation class"},
      {"a .memo-annotationx", "Invalid annotation attribute separator"},
      {"a .memo-annotation data-plan=\"p\"data-comment=\"c\"", "Invalid annotation attribute separator"},
      {"a .memo-annotation data-plans=\"p\"", "Unknown annotation attribute"},
      {"a .memo-annotation title=\"p\"", "Unknown annotation attribute"},
      {"a .memo-annotation =\"p\"", "Unknown annotation attribute"},
      {"a .memo-annotation data-plan='p'", "Annotation attributes require JSON strings"},
      {"a .memo-annotation data-plan = \"p\"", "Annotation attributes require JSON strings"},
      {"a .memo-annotation data-plan=p", "Annotation attributes require JSON strings"},
      {"a .memo-annotation data-plan", "Annotation attributes require JSON strings"},
      {"a .memo-annotation data-plan=\"p", "Unterminated annotation attribute"},
      {"a .memo-annotation data-plan=\"p\\\"", "Unterminated annotation attribute"},
      {"a .memo-annotation data-plan=\"p\" data-plan=\"p\"", "Duplicate annotation attribute"},
      // A value is decoded before the duplicate check.
      {"a .memo-annotation data-plan=\"p\" data-plan=\"\\q\"", "invalid escape"},
      {"a .memo-annotation data-comment=\"\\q\"", "invalid escape"},
      {"a .memo-annotation data-comment=\"line\nbreak\"", "control character"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = parse_annotation_attributes(c.text);
    ASSERT_FALSE(parsed.has_value());
    EXPECT_THAT(parsed.error().message(), StartsWith(c.message));
  }
}

TEST(MalformedAnnotationFragments, ReportsAnnotationLikeMarkupThatIsNotValid) {
  struct Case {
    const char* name;
    std::string text;
    Strings expected;
  };
  const Case cases[] = {
      {"valid span", "plain [x]{#a .memo-annotation} text", {}},
      {"blank before the brace", "[x]{#a .memo-annotation }", {}},
      {"valid attributes", "[x]{#a .memo-annotation data-comment=\"a}b\" data-plan=\"p\"} tail", {}},
      {"no text at all", "", {}},
      {"blank after the hash", "[x]{# a .memo-annotation}", {"]{# a .memo-annotation}"}},
      {"dot in the id", "[x]{#a.b .memo-annotation}", {"]{#a.b .memo-annotation}"}},
      {"class with a suffix", "[x]{#a .memo-annotationx} after", {"]{#a .memo-annotationx}"}},
      {"single-quoted value", "[x]{#a .memo-annotation data-plan='p'}", {"]{#a .memo-annotation data-plan='p'}"}},
      {"spaces around the equals sign", "[x]{#a .memo-annotation data-plan = \"p\"}",
       {"]{#a .memo-annotation data-plan = \"p\"}"}},
      {"escape JSON does not define", "[x]{#a .memo-annotation data-comment=\"\\q\"}",
       {"]{#a .memo-annotation data-comment=\"\\q\"}"}},
      {"class without a hash", "see ]{.memo-annotation} here", {"]{.memo-annotation}"}},
      {"not annotation-like", "a ]{} b ]{#x .other} c", {}},
      {"escaped opening bracket", "\\[x]{#a .memo-annotation}", {"]{#a .memo-annotation}"}},
      {"escaped closing bracket", "[x\\]{#a .memo-annotation}", {}},
      {"two backslashes escape each other", "\\\\]{#a .memo-annotation}", {"]{#a .memo-annotation}"}},
      {"unclosed block ends at its line", "[x]{#a .memo-annotation data-comment=\"open}\nnext} line",
       {"]{#a .memo-annotation data-comment=\"open}"}},
      {"unclosed block ends at the text", "[x]{#a .memo-annotation", {"]{#a .memo-annotation"}},
      {"inline code", "`[x]{#a .memo-annotation data-plan='p'}`", {}},
      {"fenced code", "```\n[x]{#a .memo-annotation data-plan='p'}\n```\n", {}},
      {"indented code", "    [x]{#a .memo-annotationx}\n", {}},
      {"HTML block", "<div>\n[x]{#a .memo-annotationx}\n</div>\n", {}},
      {"unclosed blocks on two lines", "]{#a .memo-annotation\n]{#b .memo-annotation",
       {"]{#a .memo-annotation", "]{#b .memo-annotation"}},
      {"class after the line of an unclosed block", "]{#a \"}\n.memo-annotation", {}},
      {"two in one text, in order", "[x]{#a .memo-annotationx} [y]{#b .memo-annotation} ]{#c .memo-annotation}",
       {"]{#a .memo-annotationx}", "]{#c .memo-annotation}"}},
      // A "]{" inside a fragment already reported belongs to it: the fragments never overlap, whatever the blocks of
      // the "]{" inside would reach.
      {"unclosed blocks on one line", "]{#a .memo-annotation ]{#b .memo-annotation\nnext",
       {"]{#a .memo-annotation ]{#b .memo-annotation"}},
      {"unclosed blocks on one line, then one on the next",
       "]{#a .memo-annotation ]{#b .memo-annotation\n]{#c .memo-annotation",
       {"]{#a .memo-annotation ]{#b .memo-annotation", "]{#c .memo-annotation"}},
      {"blocks that close at one brace", "]{#a ]{#b .memo-annotation}", {"]{#a ]{#b .memo-annotation}"}},
      // The block of the inner "]{" would run on to the end of the line, past the fragment.
      {"a closed fragment with a mark inside a string", "]{#a .memo-annotation data-x=\"]{#b .memo-annotation\"} tail",
       {"]{#a .memo-annotation data-x=\"]{#b .memo-annotation\"}"}},
      {"fragments that touch", "]{#a .memo-annotationx}]{#b .memo-annotationx}",
       {"]{#a .memo-annotationx}", "]{#b .memo-annotationx}"}},
      {"a valid span inside a fragment", "]{#a .memo-annotation [x]{#b .memo-annotation}",
       {"]{#a .memo-annotation [x]{#b .memo-annotation}"}},
      {"a valid span after a fragment", "]{#a .memo-annotationx} [x]{#b .memo-annotation}",
       {"]{#a .memo-annotationx}"}},
      {"a valid span on the line after an unclosed fragment", "]{#a .memo-annotation \"x\n[y]{#b .memo-annotation}",
       {"]{#a .memo-annotation \"x"}},
      {"a malformed span after a fragment", "]{#a .memo-annotationx} [x]{#b .memo-annotation data-plan='p'}",
       {"]{#a .memo-annotationx}", "]{#b .memo-annotation data-plan='p'}"}},
      // Valid spans whose blocks disagree: all attribute texts joined.
      {"conflicting comments", "[a]{#s .memo-annotation data-comment=\"x\"}\n\n[b]{#s .memo-annotation}",
       {"s .memo-annotation data-comment=\"x\"\ns .memo-annotation"}},
      {"legacy and discussion comment in one span",
       "[a]{#s .memo-annotation data-comment=\"\" data-comments=\"[]\"} [b]{#t .memo-annotation}",
       {"s .memo-annotation data-comment=\"\" data-comments=\"[]\"\nt .memo-annotation"}},
      {"malformed fragments take precedence over disagreement",
       "[a]{#s .memo-annotation data-comment=\"x\"} [b]{#s .memo-annotation} ]{#c .memo-annotation}",
       {"]{#c .memo-annotation}"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(find_malformed_annotation_fragments(c.text), c.expected);
  }
}

// Annotation-like blocks that each reach over all the blocks after them: one fragment holds them all, so the copies
// are never longer than the text.
TEST(MalformedAnnotationFragments, LongRunsOfOverlappingBlocksGiveOneFragment) {
  std::string run;
  for (int i = 0; i < 20000; ++i) run += "]{#a .memo-annotation ";
  struct Case {
    const char* name;
    std::string text;
    std::size_t fragments;
  };
  const Case cases[] = {
      {"unclosed, on one line", run, 1},
      {"closed at the end", run + "}", 1},
      {"unclosed, on two lines", run + "\n" + run, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Strings fragments = find_malformed_annotation_fragments(c.text);
    EXPECT_EQ(fragments.size(), c.fragments);
    std::size_t copied = 0;
    for (const std::string& fragment : fragments) copied += fragment.size();
    EXPECT_LE(copied, c.text.size());
  }
}

TEST(RemoveAnnotationMarkup, UnwrapsEverySpanOfTheSelectionOnly) {
  struct Case {
    const char* name;
    std::string text;
    const char* id;
    std::string expected;
  };
  const std::string nested = "[outer [inner]{#b .memo-annotation} text]{#a .memo-annotation}";
  const Case cases[] = {
      {"outer of nested", nested, "a", "outer [inner]{#b .memo-annotation} text"},
      {"inner of nested", nested, "b", "[outer inner text]{#a .memo-annotation}"},
      {"two paragraphs", "[one]{#a .memo-annotation}\n\n- [two]{#a .memo-annotation data-comment=\"}\"} end",
       "a", "one\n\n- two end"},
      {"other ids stay", "[x]{#a .memo-annotation} [y]{#ab .memo-annotation}", "ab", "[x]{#a .memo-annotation} y"},
      {"no span of that id", "[x]{#a .memo-annotation}", "A", "[x]{#a .memo-annotation}"},
      {"code stays", "`[x]{#a .memo-annotation}` [y]{#a .memo-annotation}", "a", "`[x]{#a .memo-annotation}` y"},
      {"non-ASCII around", "\xC3\xA9[\xE2\x82\xAC]{#a .memo-annotation}\xC3\xA9", "a", "\xC3\xA9\xE2\x82\xAC\xC3\xA9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(remove_annotation_markup(c.text, c.id), c.expected);
  }
}

// Every reader over long runs of attribute blocks that never close or close only at the very end: the close of each
// block is found once, so these texts of a few hundred kilobytes read in one pass.
TEST(AnnotationReaders, LongRunsOfBlocks) {
  const auto repeat = [](std::string_view unit) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += unit;
    return text;
  };
  const std::string texts[] = {repeat("[x]{#"),        repeat("]{"),        repeat("[x]{#a") + "}",
                               repeat("]{\"\\\"") + "}", repeat("[x]{#a\n.memo-annotation")};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 30));
    EXPECT_TRUE(find_malformed_annotation_fragments(text).empty());
    EXPECT_TRUE(collect_logical_selections(text).value().empty());
    EXPECT_TRUE(read_annotation_link_attributes(text).empty());
    EXPECT_EQ(remove_annotation_markup(text, "a"), text);
  }
}

}  // namespace
}  // namespace quillet::memos
