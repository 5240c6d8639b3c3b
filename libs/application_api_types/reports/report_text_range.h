// Cutting one range out of a report's text (its result, its public error or one of its messages) for
// reports.read and reports.message_read. Offsets and lengths count UTF-8 bytes; a range never splits a
// character, and reading from offset 0 and passing each next_offset back until it is none reads the whole text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "application_api_types/reports/report_records.h"
#include "core/api_error.h"

namespace quillet::application_api_types {

// The most bytes one range holds, and the most bytes a range without a length takes written as a JSON string.
inline constexpr std::uint64_t kReportRangeBytes = 262144;
inline constexpr std::uint64_t kReportRangeEscapedBytes = 1015808;

// What is read: one message by its index, or the report's result or error.
using ReportTextPart = std::variant<core::json::Size, ReportContent>;

// The range of `text` from `offset`: with a length, at most that many bytes, its end clipped to the text's end
// and moved back to a character boundary; without one, the longest run of whole characters within both bounds
// above. Refused, not retryable and without details: an offset past the end or inside a character, a length of
// 0 (INVALID_ARGUMENT) or above kReportRangeBytes (LIMIT_EXCEEDED), and a range that holds no character although
// the offset is before the end.
std::expected<ReportText, core::ApiError> read_report_text_range(std::string_view report_id, std::string_view revision,
                                                                 const ReportTextPart& part, std::string_view text,
                                                                 std::uint64_t offset,
                                                                 std::optional<std::uint64_t> length);

}  // namespace quillet::application_api_types
