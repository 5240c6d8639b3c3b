#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/uploads/retained_file_request.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::expect_content_refusals;
using test_support::parse_case;

const std::string kCommitArguments =
    R"({"upload_id":"up1","expected_revision":"u2","owner":{"memo_id":"m1","expected_revision":"r1"},)"
    R"("append_to":null,"idempotency_key":"k1"})";
const std::string kCommitText = R"({"operation":"uploads.commit","arguments":)" + kCommitArguments + "}";

RetainedFileRequest read_request(const std::string& text) {
  auto decoded = json::decode_content<RetainedFileRequest>(parse_case(text));
  EXPECT_TRUE(decoded.has_value()) << text << ": " << decoded.error().message;
  return decoded.value_or(RetainedFileRequest{});
}

TEST(RetainedFileRequest, ReadsTheOperationAndItsArgumentsInEitherOrder) {
  const RetainedFileRequest commit = read_request(kCommitText);
  ASSERT_TRUE(std::holds_alternative<UploadCommitRequest>(commit));
  EXPECT_EQ(std::get<UploadCommitRequest>(commit).owner.memo_id, "m1");
  EXPECT_EQ(json::to_text(commit), kCommitText);
  for (const std::string& text : {R"({"arguments":)" + kCommitArguments + R"(,"operation":"uploads.commit"})",
                                  R"({"operation":2,"arguments":)" + kCommitArguments + "}",
                                  R"({"operation":{"uploads.commit":null},"arguments":)" + kCommitArguments + "}",
                                  R"(["uploads.commit",)" + kCommitArguments + "]"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(read_request(text), commit);
  }
}

TEST(RetainedFileRequest, WritesTheBeginRequestsOptionalBodyOnlyWhenGiven) {
  const std::string bare = R"({"operation":"uploads.begin","arguments":{"name":"a.txt","mime_type":"text/plain",)"
                           R"("byte_count":3,"sha256":"abc","idempotency_key":"k"}})";
  const RetainedFileRequest begin = read_request(bare);
  EXPECT_EQ(json::to_text(begin), bare);
  UploadBeginRequest with_text = std::get<UploadBeginRequest>(begin);
  with_text.text = "abc";
  EXPECT_EQ(json::to_value(RetainedFileRequest(with_text))["arguments"]["text"], "abc");
}

TEST(RetainedFileRequest, RefusesAnyOtherOperationOrKey) {
  const std::string arguments = R"("arguments":)" + kCommitArguments;
  expect_content_refusals<RetainedFileRequest>({
      {R"({"operation":"uploads.write",)" + arguments + "}",
       "unknown variant `uploads.write`, expected one of `documents.import`, `uploads.begin`, `uploads.commit`",
       "operation"},
      {R"({"operation":"uploads.commit"})", "missing field `arguments`", "."},
      {"{" + arguments + "}", "missing field `operation`", "."},
      {"{}", "missing field `operation`", "."},
      {R"({"operation":3,)" + arguments + "}", "invalid value: integer `3`, expected variant index 0 <= i < 3",
       "operation"},
      {"[]", "invalid length 0, expected adjacently tagged enum RetainedFileRequest", "."},
      {R"(["uploads.commit"])", "invalid length 1, expected adjacently tagged enum RetainedFileRequest", "."},
      {R"(["uploads.commit",)" + kCommitArguments + ",1]", "invalid length 3, expected 2 elements in sequence", "."},
      {"true", "invalid type: boolean `true`, expected adjacently tagged enum RetainedFileRequest", "."},
      // A third key is refused for itself even when both others are valid.
      {R"({"note":1,"operation":"uploads.commit",)" + arguments + "}",
       R"(invalid value: string "note", expected "operation" or "arguments")", "."},
  });
}

// Read straight from text, as a receipt file holds it: either key order, and every key at most once.
TEST(RetainedFileRequest, ReadFromTextInEitherOrderWithEachKeyOnce) {
  struct Row {
    std::string text;
    const char* error;  // empty: reads as the commit request
  };
  const std::string arguments = R"("arguments":)" + kCommitArguments;
  const std::vector<Row> rows = {
      {kCommitText, ""},
      {"{" + arguments + R"(,"operation":"uploads.commit"})", ""},
      {R"({"operation":{"uploads.commit":null},)" + arguments + "}", ""},
      {R"(["uploads.commit",)" + kCommitArguments + "]", ""},
      {R"({"operation":"uploads.commit",)" + arguments + R"(,"retry":1})",
       R"(invalid value: string "retry", expected "operation" or "arguments" at line 1 column 185)"},
      {R"({"operation":"uploads.commit","operation":"uploads.commit",)" + arguments + "}",
       "duplicate field `operation` at line 1 column 42"},
      {"{" + arguments + "," + arguments + R"(,"operation":"uploads.commit"})",
       "duplicate field `arguments` at line 1 column 160"},
      {R"({"operation":"uploads.commit",)" + arguments + R"(,"operation":"uploads.commit"})",
       "duplicate field `operation` at line 1 column 189"},
      // Arguments held before the name are read only once the name is known.
      {R"({"arguments":{"upload_id":1},"operation":"uploads.write"})",
       "unknown variant `uploads.write`, expected one of `documents.import`, `uploads.begin`, `uploads.commit` at line "
       "1 column 56"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    auto decoded = json::decode_text<RetainedFileRequest>(row.text);
    if (*row.error == '\0') {
      ASSERT_TRUE(decoded.has_value()) << decoded.error().message;
      EXPECT_EQ(*decoded, read_request(kCommitText));
    } else {
      ASSERT_FALSE(decoded.has_value());
      EXPECT_EQ(decoded.error().message, row.error);
    }
  }
}

}  // namespace
}  // namespace quillet::application_api_types
