#include "memos/selection_source/selection_annotation.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/text.h"
#include "memo_files/annotation_spans.h"
#include "memos/selection_source/annotation_markup.h"
#include "memos/selection_source/logical_selections.h"

namespace quillet::memos {
namespace {

namespace api = application_api_types;
using core::ErrorCode;

// The range of the first occurrence of `selected` in `source`.
markdown::Range first_occurrence(std::string_view source, std::string_view selected) {
  const std::size_t at = source.find(selected);
  EXPECT_NE(at, std::string_view::npos) << selected;
  return {at, at + selected.size()};
}

TEST(SelectionTargets, QuotesAndRangesResolve) {
  struct Case {
    const char* name;
    std::string source;
    api::SelectionTarget target;
    markdown::Range expected;
  };
  const Case cases[] = {
      {"a quote found once", "alpha beta gamma", api::ExactSelectionTarget{"beta"}, {6, 10}},
      {"a quote is matched case-sensitively", "Beta beta", api::ExactSelectionTarget{"beta"}, {5, 9}},
      {"a quote of several characters", "Gr\xC3\xBC\xC3\x9F" "e", api::ExactSelectionTarget{"\xC3\xBC\xC3\x9F"}, {2, 6}},
      {"a range inside", "alpha beta", api::RangeSelectionTarget{1, 3}, {1, 3}},
      {"a range up to the end", "alpha", api::RangeSelectionTarget{0, 5}, {0, 5}},
      {"a range around a two-byte character", "a\xC3\xA9" "b", api::RangeSelectionTarget{1, 3}, {1, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto range = resolve_selection_target(c.source, c.target);
    ASSERT_TRUE(range.has_value()) << range.error().message;
    EXPECT_EQ(*range, c.expected);
  }
}

TEST(SelectionTargets, RefusedTargets) {
  constexpr const char* kRangeRefusal = "Selection range must be nonempty and respect UTF-8 boundaries";
  constexpr const char* kNotFound = "Selection quote was not found in the selected source";
  constexpr const char* kAmbiguous =
      "Selection quote must occur exactly once; choose the intended versioned UTF-8 range";
  struct Case {
    const char* name;
    std::string source;
    api::SelectionTarget target;
    ErrorCode code;
    const char* message;
    std::vector<std::size_t> candidates = {};  // the reported candidates' starts
    bool has_more_matches = false;
  };
  const Case cases[] = {
      {"an empty quote", "abc", api::ExactSelectionTarget{""}, ErrorCode::InvalidArgument,
       "Selection quote must be nonempty"},
      {"an absent quote", "abc", api::ExactSelectionTarget{"x"}, ErrorCode::ValidationFailed, kNotFound},
      {"a quote longer than the source", "ab", api::ExactSelectionTarget{"abc"}, ErrorCode::ValidationFailed,
       kNotFound},
      {"a match inside a character does not count", "\xC3\xA9", api::ExactSelectionTarget{"\xA9"},
       ErrorCode::ValidationFailed, kNotFound},
      {"a quote in another letter case", "Beta", api::ExactSelectionTarget{"beta"}, ErrorCode::ValidationFailed,
       kNotFound},
      {"overlapping matches count apart", "aaa", api::ExactSelectionTarget{"aa"}, ErrorCode::ValidationFailed,
       kAmbiguous, {0, 1}},
      {"found twice", "to be or not to be", api::ExactSelectionTarget{"be"}, ErrorCode::ValidationFailed, kAmbiguous,
       {3, 16}},
      {"found eight times", "xxxxxxxx", api::ExactSelectionTarget{"x"}, ErrorCode::ValidationFailed, kAmbiguous,
       {0, 1, 2, 3, 4, 5, 6, 7}},
      {"found nine times", "xxxxxxxxx", api::ExactSelectionTarget{"x"}, ErrorCode::ValidationFailed, kAmbiguous,
       {0, 1, 2, 3, 4, 5, 6, 7}, true},
      {"found many more times", std::string(1000, 'x'), api::ExactSelectionTarget{"x"}, ErrorCode::ValidationFailed,
       kAmbiguous, {0, 1, 2, 3, 4, 5, 6, 7}, true},
      {"an empty range", "abc", api::RangeSelectionTarget{1, 1}, ErrorCode::InvalidArgument, kRangeRefusal},
      {"a reversed range", "abc", api::RangeSelectionTarget{2, 1}, ErrorCode::InvalidArgument, kRangeRefusal},
      {"a range past the end", "abc", api::RangeSelectionTarget{1, 4}, ErrorCode::InvalidArgument, kRangeRefusal},
      {"a range wholly past the end", "abc", api::RangeSelectionTarget{7, 9}, ErrorCode::InvalidArgument,
       kRangeRefusal},
      {"a range starting inside a character", "a\xC3\xA9" "b", api::RangeSelectionTarget{2, 4},
       ErrorCode::InvalidArgument, kRangeRefusal},
      {"a range ending inside a character", "a\xC3\xA9" "b", api::RangeSelectionTarget{0, 2},
       ErrorCode::InvalidArgument, kRangeRefusal},
      {"the largest offsets", "abc", api::RangeSelectionTarget{UINT64_MAX - 1, UINT64_MAX}, ErrorCode::InvalidArgument,
       kRangeRefusal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto range = resolve_selection_target(c.source, c.target);
    ASSERT_FALSE(range.has_value());
    const core::ApiError& e = range.error();
    EXPECT_EQ(e.code, c.code);
    EXPECT_EQ(e.message, c.message);
    EXPECT_FALSE(e.retryable);
    if (c.code == ErrorCode::InvalidArgument) {
      EXPECT_TRUE(e.details.is_null());
      continue;
    }
    EXPECT_EQ(e.details.at("reason"), c.candidates.empty() ? "selection_quote_not_found" : "selection_quote_ambiguous");
    EXPECT_EQ(e.details.at("offset_encoding"), "utf8_bytes");
    EXPECT_EQ(e.details.at("has_more_matches"), c.has_more_matches);
    EXPECT_EQ(e.details.size(), 5u);
    EXPECT_TRUE(e.details.at("repair_guidance").get<std::string>().starts_with("Choose the intended candidate"));
    const std::size_t quote_length = std::get<api::ExactSelectionTarget>(c.target).quote.size();
    std::vector<std::size_t> starts;
    for (const auto& candidate : e.details.at("candidate_targets")) {
      const auto start = candidate.at("target").at("start").get<std::size_t>();
      starts.push_back(start);
      EXPECT_EQ(candidate.at("target"),
                nlohmann::json({{"kind", "range"}, {"start", start}, {"end", start + quote_length}}));
    }
    EXPECT_EQ(starts, c.candidates);
  }
}

TEST(SelectionTargets, CandidateContextsStopAtCharacterBoundaries) {
  // The first "Q" has two bytes before it, and its 64-byte window after it would end inside the "é"; the second
  // one's window before it would start inside that "é".
  const std::string ys(63, 'y');
  const std::string zs(63, 'z');
  const std::string source = core::concat({"ab", "Q", ys, "\xC3\xA9", zs, "Q", "tail"});
  auto range = resolve_selection_target(source, api::ExactSelectionTarget{"Q"});
  ASSERT_FALSE(range.has_value());
  const nlohmann::json& candidates = range.error().details.at("candidate_targets");
  ASSERT_EQ(candidates.size(), 2u);
  EXPECT_EQ(candidates[0].at("before"), "ab");
  EXPECT_EQ(candidates[0].at("after"), ys);
  EXPECT_EQ(candidates[1].at("target").at("start"), 131u);
  EXPECT_EQ(candidates[1].at("before"), zs);
  EXPECT_EQ(candidates[1].at("after"), "tail");
}

// Each annotated source reads back with the selection in place: its spans carry the id and the comment, and
// unwrapping them gives the source again.
void expect_reads_back(const std::string& source, const std::string& annotated, std::string_view id,
                       std::optional<std::string_view> comment) {
  EXPECT_EQ(remove_annotation_markup(annotated, id), source);
  const auto spans = memo_files::parse_annotation_spans(annotated);
  ASSERT_FALSE(spans.empty());
  for (const auto& span : spans) {
    if (span.id != id) continue;
    auto attributes = parse_annotation_attributes(span.attributes);
    ASSERT_TRUE(attributes.has_value()) << attributes.error().message();
    if (comment && !comment->empty()) {
      ASSERT_EQ(attributes->size(), 1u);
      EXPECT_EQ((*attributes)[0].name, "data-comment");
      EXPECT_EQ((*attributes)[0].value, *comment);
    } else {
      EXPECT_TRUE(attributes->empty());
    }
  }
  auto selections = collect_logical_selections(annotated);
  ASSERT_TRUE(selections.has_value()) << selections.error().message();
  ASSERT_TRUE(selections->contains(std::string(id)));
  const std::optional<std::string> stored =
      comment && !comment->empty() ? std::optional<std::string>(*comment) : std::nullopt;
  EXPECT_EQ(selections->at(std::string(id)), stored);
}

TEST(SelectionAnnotation, WrapsTheInlineContentOfTheRange) {
  struct Case {
    const char* name;
    std::string source;
    std::string selected;  // its first occurrence is the range
    std::string id;
    std::optional<std::string> comment;
    std::string expected;
  };
  const Case cases[] = {
      {"a word of a paragraph", "Hello world", "world", "s1", std::nullopt, "Hello [world]{#s1 .memo-annotation}"},
      {"ids of letters, digits, underscores and hyphens", "Hello world", "Hello", "Sel_2-b", std::nullopt,
       "[Hello]{#Sel_2-b .memo-annotation} world"},
      {"a comment", "Hello world", "world", "s1", "look here",
       "Hello [world]{#s1 .memo-annotation data-comment=\"look here\"}"},
      {"a comment is written as a JSON string", "Hello world", "world", "s1", "say \"hi\" \\ {now}\nand \xC3\xA9",
       "Hello [world]{#s1 .memo-annotation data-comment=\"say \\\"hi\\\" \\\\ {now}\\nand \xC3\xA9\"}"},
      {"an empty comment writes none", "Hello world", "world", "s1", "", "Hello [world]{#s1 .memo-annotation}"},
      {"characters of several bytes", "Gr\xC3\xBC\xC3\x9F" "e", "\xC3\xBC\xC3\x9F", "s1", std::nullopt,
       "Gr[\xC3\xBC\xC3\x9F]{#s1 .memo-annotation}e"},
      {"inline Markdown stays inside", "Some **bold** text", "**bold**", "s1", std::nullopt,
       "Some [**bold**]{#s1 .memo-annotation} text"},
      {"a whole inline code span with text around it", "Run `make all` now", "Run `make all` now", "s1",
       std::nullopt, "[Run `make all` now]{#s1 .memo-annotation}"},
      {"a whole link", "See [the docs](http://x.y) here", "[the docs](http://x.y)", "s1", std::nullopt,
       "See [[the docs](http://x.y)]{#s1 .memo-annotation} here"},
      {"two paragraphs give two spans with one id", "One\n\nTwo\n", "One\n\nTwo", "s1", std::nullopt,
       "[One]{#s1 .memo-annotation}\n\n[Two]{#s1 .memo-annotation}\n"},
      {"two paragraphs with a comment", "One\n\nTwo\n", "One\n\nTwo", "s1", "c",
       "[One]{#s1 .memo-annotation data-comment=\"c\"}\n\n[Two]{#s1 .memo-annotation data-comment=\"c\"}\n"},
      {"the lines of one paragraph give one span", "One\nTwo\n", "One\nTwo", "s1", std::nullopt,
       "[One\nTwo]{#s1 .memo-annotation}\n"},
      {"trailing line breaks stay outside", "Para\n\nNext", "Para\n\n", "s1", std::nullopt,
       "[Para]{#s1 .memo-annotation}\n\nNext"},
      {"leading white space stays outside", "One\n\n  Two", "\n\n  Two", "s1", std::nullopt,
       "One\n\n  [Two]{#s1 .memo-annotation}"},
      {"the first item of a tight list", "- first\n- second\n", "first", "s1", std::nullopt,
       "- [first]{#s1 .memo-annotation}\n- second\n"},
      {"the text of a task item", "- [ ] task\n", "task", "s1", std::nullopt,
       "- [ ] [task]{#s1 .memo-annotation}\n"},
      {"the blank after a task marker stays outside", "- [ ] task\n", " task", "s1", std::nullopt,
       "- [ ] [task]{#s1 .memo-annotation}\n"},
      {"a heading's text", "# Title\n\nBody\n", "Title", "s1", std::nullopt,
       "# [Title]{#s1 .memo-annotation}\n\nBody\n"},
      {"a heading's text before its attributes", "# Title {#top}\n", "Title", "s1", std::nullopt,
       "# [Title]{#s1 .memo-annotation} {#top}\n"},
      {"a table cell", "| a | b |\n|---|---|\n| c | d |\n", "c", "s1", std::nullopt,
       "| a | b |\n|---|---|\n| [c]{#s1 .memo-annotation} | d |\n"},
      {"quoted text", "> quoted text\n", "quoted", "s1", std::nullopt, "> [quoted]{#s1 .memo-annotation} text\n"},
      {"text beside an existing selection", "[a]{#s0 .memo-annotation}b", "b", "s1", std::nullopt,
       "[a]{#s0 .memo-annotation}[b]{#s1 .memo-annotation}"},
      {"text beside raw HTML", "a <b>bold</b> c", "bold", "s1", std::nullopt,
       "a <b>[bold]{#s1 .memo-annotation}</b> c"},
      {"a paragraph after a code block", "```\ncode\n```\n\nText\n", "Text", "s1", std::nullopt,
       "```\ncode\n```\n\n[Text]{#s1 .memo-annotation}\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const markdown::Range range = first_occurrence(c.source, c.selected);
    std::optional<std::string_view> comment;
    if (c.comment) comment = *c.comment;
    auto annotated = annotate_selection_source(c.source, range.start, range.end, c.id, comment);
    ASSERT_TRUE(annotated.has_value()) << annotated.error().message();
    EXPECT_EQ(*annotated, c.expected);
    expect_reads_back(c.source, *annotated, c.id, comment);
  }
}

TEST(SelectionAnnotation, RefusedSelections) {
  constexpr const char* kInvalidId = "Invalid selection ID";
  constexpr const char* kInvalidRange = "Invalid UTF-8 source range";
  constexpr const char* kOverlap = "Selections cannot overlap";
  constexpr const char* kSplitsCode = "Selection splits an inline code span";
  constexpr const char* kOpaque = "Selection is inside an opaque source block";
  constexpr const char* kNoContent = "Selection has no editable inline content";
  constexpr const char* kBlockSyntax = "Selection includes block syntax; target its inline content";
  struct Case {
    const char* name;
    std::string source;
    markdown::Range range;
    std::string id;
    const char* message;
  };
  const std::string two_byte = "a\xC3\xA9" "b";
  const std::string annotated = "x [abc]{#s0 .memo-annotation} y";  // the span is 2..29
  const std::string code_span = "Run `make all` now";                // the code span is 4..14
  const std::string tight_list = "- first\n- second\n";
  const Case cases[] = {
      {"an empty id", "Hello", {0, 5}, "", kInvalidId},
      {"an id with a full stop", "Hello", {0, 5}, "s.1", kInvalidId},
      {"an id with a blank", "Hello", {0, 5}, "s 1", kInvalidId},
      {"an id with a brace", "Hello", {0, 5}, "s}", kInvalidId},
      {"an id with a letter of several bytes", "Hello", {0, 5}, "s\xC3\xA9", kInvalidId},
      {"the id is checked before the range", "Hello", {3, 3}, "s.1", kInvalidId},
      {"an empty range", "Hello", {2, 2}, "s1", kInvalidRange},
      {"a reversed range", "Hello", {3, 1}, "s1", kInvalidRange},
      {"a range past the end", "Hello", {0, 6}, "s1", kInvalidRange},
      {"a range starting inside a character", two_byte, {2, 4}, "s1", kInvalidRange},
      {"a range ending inside a character", two_byte, {0, 2}, "s1", kInvalidRange},
      {"inside an existing selection", annotated, {3, 4}, "s1", kOverlap},
      {"over an existing selection's brackets", annotated, {0, 4}, "s1", kOverlap},
      {"inside an existing selection's attribute block", annotated, {10, 12}, "s1", kOverlap},
      {"ending on the existing selection's closing brace", annotated, {28, 31}, "s1", kOverlap},
      {"covering an existing selection", annotated, {0, 31}, "s1", kOverlap},
      {"part of an inline code span", code_span, {5, 9}, "s1", kSplitsCode},
      {"text and the start of an inline code span", code_span, {0, 9}, "s1", kSplitsCode},
      {"the end of an inline code span and text", code_span, {9, 18}, "s1", kSplitsCode},
      {"a code span's content without its backticks", code_span, {5, 13}, "s1", kSplitsCode},
      {"inside a fenced code block", "Text\n\n```\ncode\n```\n", {10, 14}, "s1", kOpaque},
      {"a paragraph and a fenced code block", "Text\n\n```\ncode\n```\n", {0, 14}, "s1", kOpaque},
      {"a code block's fence", "Text\n\n```\ncode\n```\n", {6, 9}, "s1", kOpaque},
      {"inside an indented code block", "Text\n\n    code\n", {10, 14}, "s1", kOpaque},
      {"inside an HTML block", "<div>\nhi\n</div>\n", {6, 8}, "s1", kOpaque},
      {"over inline HTML", "a <b>bold</b> c", {0, 9}, "s1", kOpaque},
      {"white space between paragraphs", "One\n\nTwo", {3, 5}, "s1", kNoContent},
      {"a thematic break", "a\n\n---\n\nb", {3, 6}, "s1", kNoContent},
      {"a bullet alone", tight_list, {0, 1}, "s1", kNoContent},
      {"the whole of a tight list", tight_list, {2, 16}, "s1", kBlockSyntax},
      {"a bullet and its text", tight_list, {0, 7}, "s1", kBlockSyntax},
      {"a heading's marker", "# Title\n", {0, 7}, "s1", kBlockSyntax},
      {"a setext heading's underline", "Title\n=====\n", {0, 11}, "s1", kBlockSyntax},
      {"a task marker", "- [ ] task\n", {2, 10}, "s1", kBlockSyntax},
      {"two table cells", "| a | b |\n|---|---|\n", {2, 7}, "s1", kBlockSyntax},
      {"a block quote marker", "> one\n>\n> two\n", {2, 13}, "s1", kBlockSyntax},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = annotate_selection_source(c.source, c.range.start, c.range.end, c.id, std::nullopt);
    ASSERT_FALSE(result.has_value()) << *result;
    EXPECT_EQ(result.error().message(), c.message);
  }
}

TEST(SelectionAnnotation, EveryFailureGivesOneApiError) {
  const core::ApiError expected = core::ApiError::make(
      ErrorCode::ValidationFailed,
      "Selection source or comment is malformed, overlapping, or outside editable inline content", false,
      {{"repair_guidance",
        "Select editable inline content only. List bullets/numbers, table cell delimiters and block/fence markers "
        "are structural: exclude them from the target. Preserve inline Markdown such as **bold** when selecting "
        "formatted source. Do not repeat the unchanged invalid target."}});
  for (const char* message : {"Invalid selection ID", "Selections cannot overlap", "anything"}) {
    SCOPED_TRACE(message);
    EXPECT_EQ(selection_source_error(core::Error(message)), expected);
  }
}

}  // namespace
}  // namespace quillet::memos
