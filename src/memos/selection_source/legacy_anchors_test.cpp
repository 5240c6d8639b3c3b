#include "memos/selection_source/legacy_anchors.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/text.h"

namespace quillet::memos {

void PrintTo(const LegacyAnchor& a, std::ostream* os) {
  *os << "{" << a.id << " " << ::testing::PrintToString(a.text) << " plan=" << ::testing::PrintToString(a.plan)
      << " memo=" << ::testing::PrintToString(a.linked_memo)
      << " selection=" << ::testing::PrintToString(a.linked_selection) << "}";
}

namespace {

TEST(RawAttributeValue, ReadsTheFirstQuotedValueLaxly) {
  struct Case {
    const char* attributes;
    const char* name;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"s1 .memo-annotation data-plan=\"p1\"", "data-plan", "p1"},
      {"s1 .memo-annotation", "data-plan", std::nullopt},
      {"s1 .memo-annotation data-plan=\"p1", "data-plan", std::nullopt},
      {"s1 .memo-annotation data-plan='p1'", "data-plan", std::nullopt},
      {"s1 .memo-annotation data-linked-memo=\"a\\\"b\"", "data-linked-memo", "a\"b"},
      // Only a backslash before a double quote is decoded.
      {"s1 .memo-annotation data-plan=\"a\\\\\" x", "data-plan", "a\\\\"},
      {"s1 .memo-annotation data-plan=\"\\u0070\"", "data-plan", "\\u0070"},
      // No grammar applies: the first occurrence anywhere counts, and nothing else in the block matters.
      {"s1 .memo-annotation data-comment=\"see data-plan=\" data-plan=\"p2\"", "data-plan", " data-plan="},
      {"s1 .memo-annotationx data-plan=\"p\"data-x", "data-plan", "p"},
      {"s1 .memo-annotation data-plans=\"p\"", "data-plan", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attributes);
    EXPECT_EQ(read_raw_attribute_value(c.attributes, c.name), c.expected);
  }
}

TEST(AnnotationLinkAttributes, OneRecordPerSpanInClosingBracketOrder) {
  const std::string text =
      "Intro [outer [in **x**]{#b .memo-annotation data-plan=\"p1\"} end]{#a .memo-annotation "
      "data-linked-memo=\"m2\" data-linked-annotation=\"t1\" data-comment=\"c\"} and `[c]{#c .memo-annotation}`";
  const std::vector<AnnotationLinkRecord> expected = {
      {"b", "in **x**", "p1", std::nullopt, std::nullopt},
      {"a", "outer [in **x**]{#b .memo-annotation data-plan=\"p1\"} end", std::nullopt, "m2", "t1"},
  };
  EXPECT_EQ(read_annotation_link_attributes(text), expected);
  EXPECT_TRUE(read_annotation_link_attributes("no spans").empty());
}

// Spans nested thousands deep: every record's selected text is the slice of the text itself (copies of each
// level's inner text would come to gigabytes), and the decoded values are right at every depth.
TEST(AnnotationLinkAttributes, DeeplyNestedSpansAreReadAsSlices) {
  constexpr int kDepth = 20000;
  std::string text(kDepth, '[');
  text += "x";
  for (int level = kDepth - 1; level >= 0; --level) {
    text += "]{#s" + std::to_string(level) + " .memo-annotation data-plan=\"p" + std::to_string(level) + "\"}";
  }
  const std::vector<AnnotationLinkRecord> records = read_annotation_link_attributes(text);
  ASSERT_EQ(records.size(), static_cast<std::size_t>(kDepth));
  for (int level = 0; level < kDepth; ++level) {
    const AnnotationLinkRecord& record = records[kDepth - 1 - level];  // the innermost closes first
    SCOPED_TRACE(level);
    EXPECT_EQ(record.id, core::concat({"s", std::to_string(level)}));
    EXPECT_EQ(record.plan, core::concat({"p", std::to_string(level)}));
    // From just after its own "[" up to its own "]{#".
    ASSERT_EQ(record.selected_text.data(), text.data() + level + 1);
    ASSERT_EQ(text.substr(level + 1 + record.selected_text.size(), 3 + record.id.size()),
              "]{#" + std::string(record.id));
  }
}

TEST(MarkdownPlainText, KeepsTextCodeAndCodeBlocksAndBreaksOnly) {
  struct Case {
    const char* markdown;
    const char* expected;
  };
  const Case cases[] = {
      {"**bold** `x`", "bold x"},
      {"one\ntwo", "one\ntwo"},
      {"hard  \nbreak\\\nagain", "hard\nbreak\nagain"},
      {"~~gone~~ &amp; [link](u \"t\") ![alt](i.png) <b>html</b>", "gone & link alt html"},
      {"\\*not emphasis\\*", "*not emphasis*"},
      {"# Heading\n\npara", "Headingpara"},
      {"- [x] done", "done"},
      {"| a | b |\n|---|---|\n| c | d |", "abcd"},
      {"[inner]{#b .memo-annotation}", "[inner]{#b .memo-annotation}"},
      // The content of code blocks is text too, each line with its line feed; the info string is not.
      {"    indented", "indented\n"},
      {"before\n\n```js\nfenced *x*\n  two\n```\n\nafter", "beforefenced *x*\n  two\nafter"},
      {"<div>\nhtml block\n</div>", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.markdown);
    EXPECT_EQ(markdown_plain_text(c.markdown), c.expected);
  }
}

TEST(LegacyAnchors, MergesTheSpansOfOneIdInFirstAppearanceOrder) {
  auto record = [](const char* id, const char* text, std::optional<std::string> plan = std::nullopt,
                   std::optional<std::string> memo = std::nullopt, std::optional<std::string> selection = std::nullopt) {
    return AnnotationLinkRecord{id, text, std::move(plan), std::move(memo), std::move(selection)};
  };
  struct Case {
    const char* name;
    std::vector<AnnotationLinkRecord> records;
    std::vector<LegacyAnchor> expected;
  };
  const Case cases[] = {
      {"two blocks", {record("s1", "a"), record("s1", "b")}, {{"s1", "a\nb", {}, {}, {}}}},
      {"first block empty", {record("s1", ""), record("s1", "b")}, {{"s1", "b", {}, {}, {}}}},
      {"later block empty", {record("s1", "a"), record("s1", ""), record("s1", "c")}, {{"s1", "a\nc", {}, {}, {}}}},
      {"plain text of each block", {record("s1", "**bold** `x`"), record("s1", "two\nlines")},
       {{"s1", "bold x\ntwo\nlines", {}, {}, {}}}},
      {"order of first appearance", {record("s2", "x"), record("s1", "y"), record("s2", "z")},
       {{"s2", "x\nz", {}, {}, {}}, {"s1", "y", {}, {}, {}}}},
      {"a value given once is taken",
       {record("s1", "a", std::nullopt, "m2"), record("s1", "b", "p1", std::nullopt, "t1"), record("s1", "c", "p1")},
       {{"s1", "a\nb\nc", "p1", "m2", "t1"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto merged = merge_legacy_anchors(c.records);
    ASSERT_TRUE(merged.has_value()) << merged.error().message();
    EXPECT_EQ(*merged, c.expected);
  }
}

TEST(LegacyAnchors, RefusesConflictingValues) {
  struct Case {
    std::vector<AnnotationLinkRecord> records;
    const char* message;
  };
  const Case cases[] = {
      {{{"s1", "a", "p1", {}, {}}, {"s1", "b", "p2", {}, {}}}, "selection s1 has conflicting legacy plan attributes"},
      {{{"s1", "a", {}, "m1", {}}, {"s1", "b", {}, "m2", {}}},
       "selection s1 has conflicting legacy linked memo attributes"},
      {{{"x", "a", "p", "m", "t1"}, {"x", "b", "p", "m", "t2"}},
       "selection x has conflicting legacy linked selection attributes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto merged = merge_legacy_anchors(c.records);
    ASSERT_FALSE(merged.has_value());
    EXPECT_EQ(merged.error().message(), c.message);
  }
}

}  // namespace
}  // namespace quillet::memos
