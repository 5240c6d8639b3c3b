#include "memos/selection_source/logical_selections.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/json/write.h"
#include "core/text.h"

namespace quillet::memos {
namespace {

using ::testing::HasSubstr;

// A data-comments attribute holding `discussion` (JSON text) written as a JSON string.
std::string comments_attribute(std::string_view discussion) {
  std::string out = " data-comments=";
  core::json::append_escaped(out, discussion);
  return out;
}

std::string span(std::string_view text, std::string_view id, std::string_view attributes = "") {
  return core::concat({"[", text, "]{#", id, " .memo-annotation", attributes, "}"});
}

TEST(LogicalSelections, GroupsSpansByIdWithTheirComment) {
  const std::string discussion = R"([{"id":"m1","text":"Why?","author":"me"},{"id":"m2","text":"Because."}])";
  const std::string canonical = R"([{"id":"m1","text":"Why?","author":"me"},{"id":"m2","text":"Because."}])";
  // The same messages in another JSON layout: spaces, key order, an escape, a null author.
  const std::string respaced =
      "[ {\"author\": \"me\", \"text\": \"Why\\u003f\", \"id\": \"m1\"},\n {\"id\":\"m2\",\"text\":\"Because.\","
      "\"author\":null} ] ";
  struct Case {
    const char* name;
    std::string text;
    LogicalSelections expected;
  };
  const Case cases[] = {
      {"no spans", "just text [x](y)", {}},
      {"two blocks without comments", span("one", "a") + "\n\n" + span("two", "a"), {{"a", std::nullopt}}},
      {"the same legacy comment in both blocks",
       span("one", "a", " data-comment=\"x\"") + "\n\n" + span("two", "a", " data-comment=\"x\""), {{"a", "x"}}},
      {"an empty legacy comment is none", span("one", "a", " data-comment=\"\"") + " " + span("two", "a"),
       {{"a", std::nullopt}}},
      {"an empty discussion is none", span("one", "a", comments_attribute("[]")) + " " + span("two", "a"),
       {{"a", std::nullopt}}},
      {"a discussion in canonical form", span("x", "b", comments_attribute(discussion)), {{"b", canonical}}},
      {"discussions that differ only in layout agree",
       span("one", "b", comments_attribute(discussion)) + "\n\n" + span("two", "b", comments_attribute(respaced)),
       {{"b", canonical}}},
      {"ids in byte order, code ignored",
       span("x", "b") + " " + span("y", "B", " data-comment=\"c\"") + " `" + span("z", "c") + "`",
       {{"B", "c"}, {"b", std::nullopt}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto grouped = collect_logical_selections(c.text);
    ASSERT_TRUE(grouped.has_value()) << grouped.error().message();
    EXPECT_EQ(*grouped, c.expected);
  }
}

TEST(LogicalSelections, RefusesBlocksThatDisagreeOrCannotBeRead) {
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"comment in one block only", span("one", "a", " data-comment=\"x\"") + "\n\n" + span("two", "a"),
       "Logical selection has conflicting comments across blocks"},
      {"different comments", span("one", "a", " data-comment=\"x\"") + " " + span("two", "a", " data-comment=\"y\""),
       "Logical selection has conflicting comments across blocks"},
      {"both kinds in one span, both empty", span("x", "a", " data-comment=\"\"" + comments_attribute("[]")),
       "An annotation cannot contain both legacy and discussion comments"},
      {"a malformed attribute block", span("x", "a", " data-plan='p'"), "Annotation attributes require JSON strings"},
      {"an unreadable discussion", span("x", "a", comments_attribute("[{\"id\":\"m\"}]")), "missing field `text`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto grouped = collect_logical_selections(c.text);
    ASSERT_FALSE(grouped.has_value());
    EXPECT_THAT(grouped.error().message(), HasSubstr(c.message));
  }
}

TEST(DiscussionMessages, ReadsValidDiscussions) {
  auto messages = parse_discussion_messages(
      "  [{\"id\":\"m1\",\"text\":\" padded \",\"author\":\"ai\"},{\"id\":\"m2\",\"text\":\"x\",\"author\":null},"
      "{\"text\":\"y\",\"id\":\"m3\"}]\n");
  ASSERT_TRUE(messages.has_value()) << messages.error().message();
  const std::vector<CommentMessage> expected = {
      {"m1", " padded ", CommentAuthor::ai}, {"m2", "x", std::nullopt}, {"m3", "y", std::nullopt}};
  EXPECT_EQ(*messages, expected);
  auto empty = parse_discussion_messages("[]");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
}

TEST(DiscussionMessages, RefusesMalformedDiscussions) {
  struct Case {
    const char* name;
    std::string value;
    const char* message;
  };
  const Case cases[] = {
      {"repeated id", R"([{"id":"a","text":"x"},{"id":"a","text":"y"}])",
       "Discussion message identities must be nonempty and unique"},
      {"empty id", R"([{"id":"","text":"x"}])", "Discussion message identities must be nonempty and unique"},
      {"tab in the id", R"([{"id":"a\tb","text":"x"}])", "Discussion message identities must be nonempty and unique"},
      {"C1 control in the id", "[{\"id\":\"a\xC2\x85\",\"text\":\"x\"}]",
       "Discussion message identities must be nonempty and unique"},
      {"DEL in the id", "[{\"id\":\"a\x7F\",\"text\":\"x\"}]", "Discussion message identities must be nonempty and unique"},
      {"text of spaces only", R"([{"id":"a","text":"  \n "}])", "Discussion messages must be nonempty"},
      {"text of ideographic space", "[{\"id\":\"a\",\"text\":\"\xE3\x80\x80\"}]", "Discussion messages must be nonempty"},
      {"the id is checked before the text", R"([{"id":"","text":" "}])",
       "Discussion message identities must be nonempty and unique"},
      {"messages in order", R"([{"id":"a","text":" "},{"id":"a","text":"x"}])", "Discussion messages must be nonempty"},
      {"an extra key", R"([{"id":"a","text":"x","created_at":"t"}])", "unknown field `created_at`"},
      {"a repeated key", R"([{"id":"a","text":"x","text":"y"}])", "duplicate field `text`"},
      {"an unknown author", R"([{"id":"a","text":"x","author":"bot"}])", "unknown variant `bot`"},
      {"a missing text", R"([{"id":"a"}])", "missing field `text`"},
      {"not an array", R"({"id":"a","text":"x"})", "invalid type"},
      {"something after the array", "[] []", "trailing characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto messages = parse_discussion_messages(c.value);
    ASSERT_FALSE(messages.has_value());
    EXPECT_THAT(messages.error().message(), HasSubstr(c.message));
  }
}

TEST(DiscussionMessages, WritesTheCanonicalSerialisation) {
  const std::vector<CommentMessage> messages = {
      {"m1", "q\"b\\s\n\r\t\b\f\x01\x1F\x7F/\xC3\xA9\xF0\x9F\x98\x80", CommentAuthor::me},
      {"m2", "no author", std::nullopt},
      {"m3", "x", CommentAuthor::ai},
  };
  const std::string expected =
      "[{\"id\":\"m1\",\"text\":\"q\\\"b\\\\s\\n\\r\\t\\b\\f\\u0001\\u001f\x7F/\xC3\xA9\xF0\x9F\x98\x80\","
      "\"author\":\"me\"},{\"id\":\"m2\",\"text\":\"no author\"},{\"id\":\"m3\",\"text\":\"x\",\"author\":\"ai\"}]";
  EXPECT_EQ(write_discussion_messages(messages), expected);
  EXPECT_EQ(write_discussion_messages({}), "[]");
  auto back = parse_discussion_messages(expected);
  ASSERT_TRUE(back.has_value()) << back.error().message();
  EXPECT_EQ(*back, messages);
}

}  // namespace
}  // namespace quillet::memos
