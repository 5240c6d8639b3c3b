#include <string>

#include <gtest/gtest.h>

#include "application_api_types/reports/report_text_range.h"

namespace quillet::application_api_types {
namespace {

std::expected<ReportText, core::ApiError> read_result(std::string_view text, std::uint64_t offset,
                                                      std::optional<std::uint64_t> length) {
  return read_report_text_range("r", "v", ReportContent::Result, text, offset, length);
}

TEST(ReportTextRange, RefusedRanges) {
  const std::string text = "aé";  // 'é' takes bytes 1 and 2
  struct Case {
    std::uint64_t offset;
    std::optional<std::uint64_t> length;
    core::ErrorCode code;
    const char* message;
  };
  const Case cases[] = {
      {2, std::nullopt, core::ErrorCode::InvalidArgument, "Report offset must be a valid UTF-8 byte boundary"},
      {4, std::nullopt, core::ErrorCode::InvalidArgument, "Report offset must be a valid UTF-8 byte boundary"},
      {0, 0, core::ErrorCode::InvalidArgument, "Report range length must be positive"},
      {0, kReportRangeBytes + 1, core::ErrorCode::LimitExceeded, "Report range exceeds 256 KiB"},
      {1, 1, core::ErrorCode::InvalidArgument, "The range must fit at least one UTF-8 character"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    auto refused = read_result(text, c.offset, c.length);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().code, c.code);
    EXPECT_EQ(refused.error().message, c.message);
    EXPECT_FALSE(refused.error().retryable);
    EXPECT_TRUE(refused.error().details.is_null());
  }
}

TEST(ReportTextRange, WholeAndEmptyAndShiftedReads) {
  const ReportText whole = read_result("hello", 0, std::nullopt).value();
  EXPECT_EQ(whole.text, "hello");
  EXPECT_FALSE(whole.truncated);
  EXPECT_EQ(whole.next_offset, std::nullopt);
  EXPECT_EQ(whole.content, ReportContent::Result);
  EXPECT_EQ(whole.message_index, std::nullopt);
  const ReportText shifted = read_result("hello", 1, std::nullopt).value();
  EXPECT_EQ(shifted.text, "ello");
  EXPECT_TRUE(shifted.truncated);
  const ReportText at_end = read_result("hello", 5, 3).value();
  EXPECT_EQ(at_end.text, "");
  EXPECT_EQ(at_end.length.value, 0u);
  EXPECT_EQ(at_end.next_offset, std::nullopt);
  const ReportText message = read_report_text_range("r", "v", core::json::Size{4}, "hi", 0, 1).value();
  EXPECT_EQ(message.message_index, core::json::Size{4});
  EXPECT_EQ(message.content, std::nullopt);
  EXPECT_EQ(message.next_offset, core::json::Size{1});
}

// Small ranges over a multi-byte text never split a character, and following next_offset joins the text back.
TEST(ReportTextRange, ContinuationOffsetsReadTheWholeTextBack) {
  const std::string text = "añ€😀b\n\"é😀";
  for (std::uint64_t length = 1; length <= 6; ++length) {
    SCOPED_TRACE(length);
    std::string joined;
    std::optional<std::uint64_t> offset = 0;
    int reads = 0;
    while (offset.has_value() && ++reads < 100) {
      auto range = read_result(text, *offset, length);
      if (!range.has_value()) {
        // Only a range shorter than the next character is refused.
        EXPECT_EQ(range.error().message, "The range must fit at least one UTF-8 character");
        EXPECT_LT(length, 4u);
        break;
      }
      EXPECT_LE(range->length.value, length);
      joined += range->text;
      offset = range->next_offset ? std::optional<std::uint64_t>(range->next_offset->value) : std::nullopt;
    }
    if (length >= 4) {
      EXPECT_EQ(joined, text);
    }
  }
}

TEST(ReportTextRange, RangeWithoutLengthStopsAtBothBounds) {
  const std::string plain(kReportRangeBytes + 10, 'x');
  const ReportText first = read_result(plain, 0, std::nullopt).value();
  EXPECT_EQ(first.length.value, kReportRangeBytes);
  EXPECT_EQ(first.next_offset, core::json::Size{kReportRangeBytes});
  // Control characters write as six bytes each: the escaped bound stops the range first.
  const std::string controls(200000, '\x01');
  const ReportText escaped = read_result(controls, 0, std::nullopt).value();
  EXPECT_EQ(escaped.length.value, (kReportRangeEscapedBytes - 2) / 6);
  EXPECT_TRUE(escaped.truncated);
}

}  // namespace
}  // namespace quillet::application_api_types
