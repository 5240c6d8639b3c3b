// The JSON form of a working document: the text layer, the candidate for its new text and the explicit comment
// changes, read from buffered content as the requests that carry one hold it, and from a JSON value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application_api_types/core_types/document_edit.h"
#include "application_api_types/core_types/refusal_table.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

// Each input reads the same from a JSON value and from buffered content, and is written as `text`.
template <class T>
void expect_document_texts(const std::vector<test_support::CanonicalText>& cases) {
  test_support::expect_canonical_texts<T>(cases);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    auto from_content = json::decode_content<T>(test_support::parse_case(c.input));
    ASSERT_TRUE(from_content.has_value()) << from_content.error().message;
    EXPECT_EQ(json::to_text(*from_content), c.text);
  }
}

TEST(MemoDocumentUpdateCodec, AcceptedDocuments) {
  expect_document_texts<MemoDocumentUpdate>({
      {R"({"candidate":{"kind":"replace","markdown":""}})",
       R"({"text_layer":"source","candidate":{"kind":"replace","markdown":""}})"},
      {R"({"text_layer":"processed","candidate":{"markdown":"x","kind":"replace"}})",
       R"({"text_layer":"processed","candidate":{"kind":"replace","markdown":"x"}})"},
      {R"(["source",{"kind":"replace","markdown":"x"}])",
       R"({"text_layer":"source","candidate":{"kind":"replace","markdown":"x"}})"},
      // Nothing is sorted or deduplicated: repeated selections and overlapping replacements are the handler's.
      {R"({"candidate":{"kind":"edit","replacements":[{"old_text":"a","new_text":"ab"},["a","ab"]]},)"
       R"("comment_changes":[{"selection_id":"s1"},{"selection_id":"s1","comment":null},["s1",null],["s1",""]]})",
       R"({"text_layer":"source","candidate":{"kind":"edit","replacements":[{"old_text":"a","new_text":"ab"},)"
       R"({"old_text":"a","new_text":"ab"}]},"comment_changes":[{"selection_id":"s1","comment":null},)"
       R"({"selection_id":"s1","comment":null},{"selection_id":"s1","comment":null},)"
       R"({"selection_id":"s1","comment":""}]})"},
  });
  expect_document_texts<Candidate>({
      {R"({"kind":"edit","replacements":[]})", R"({"kind":"edit","replacements":[]})"},
      {R"(["replace","x"])", R"({"kind":"replace","markdown":"x"})"},
  });
}

TEST(MemoDocumentUpdateCodec, RefusedDocuments) {
  test_support::expect_value_and_content_refusals<MemoDocumentUpdate>({
      {R"(["source"])", "invalid length 1, expected struct MemoDocumentUpdate with 3 elements", "."},
      {R"({"candidate":{"kind":"replace","markdown":"x"},"comment_changes":null})",
       "invalid type: null, expected a sequence", "comment_changes"},
      {R"({"candidate":{"kind":"replace","markdown":"x"},"comment_changes":[["s1"]]})",
       "invalid length 1, expected struct MemoCommentChange with 2 elements", "comment_changes[0]"},
      {R"({"candidate":{"kind":"replace","markdown":"x"},"comment_changes":[{"selection_id":"s1","message_id":"m"}]})",
       "unknown field `message_id`, expected `selection_id` or `comment`", "comment_changes[0].message_id"},
  });
  test_support::expect_value_and_content_refusals<Candidate>({
      {R"({"markdown":"x"})", "missing field `kind`", "."},
      {R"({"kind":"edit"})", "missing field `replacements`", "."},
      {R"({"kind":"replace","markdown":"x","replacements":[]})", "unknown field `replacements`, expected `markdown`",
       "."},
      {R"({"kind":"merge"})", "unknown variant `merge`, expected `edit` or `replace`", "kind"},
      {R"(["edit"])", "invalid length 0, expected struct variant Candidate::Edit with 1 element", "."},
      {R"(true)", "invalid type: boolean `true`, expected internally tagged enum Candidate", "."},
  });
  test_support::expect_value_and_content_refusals<std::vector<Replacement>>({
      {R"({})", "invalid type: map, expected a sequence", "."},
      {R"([{"old_text":"a"}])", "missing field `new_text`", "[0]"},
  });
  test_support::expect_value_and_content_refusals<std::vector<MemoCommentChange>>({
      {R"(null)", "invalid type: null, expected a sequence", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
