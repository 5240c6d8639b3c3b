#include "application_api_types/reports/report_text_range.h"

#include "core/json/write.h"
#include "core/text.h"

namespace quillet::application_api_types {

namespace {

core::ApiError range_refusal(core::ErrorCode code, std::string message) {
  return core::ApiError::make(code, std::move(message), false);
}

// The end of the longest run of whole characters from `offset` that fits both range bounds.
std::size_t bounded_prefix_end(std::string_view text, std::size_t offset) {
  std::size_t end = offset;
  std::uint64_t escaped = 2;  // the quotes
  while (end < text.size()) {
    std::size_t next = end + 1;
    while (next < text.size() && !core::is_char_boundary(text, next)) ++next;
    const std::uint64_t char_escaped = core::json::escaped_size(text.substr(end, next - end)) - 2;
    if (next - offset > kReportRangeBytes || escaped + char_escaped > kReportRangeEscapedBytes) break;
    escaped += char_escaped;
    end = next;
  }
  return end;
}

}  // namespace

std::expected<ReportText, core::ApiError> read_report_text_range(std::string_view report_id, std::string_view revision,
                                                                 const ReportTextPart& part, std::string_view text,
                                                                 std::uint64_t offset,
                                                                 std::optional<std::uint64_t> length) {
  using core::ErrorCode;
  if (offset > text.size() || !core::is_char_boundary(text, static_cast<std::size_t>(offset)))
    return std::unexpected(
        range_refusal(ErrorCode::InvalidArgument, "Report offset must be a valid UTF-8 byte boundary"));
  const std::size_t start = static_cast<std::size_t>(offset);
  std::size_t end = 0;
  if (length.has_value()) {
    if (*length == 0)
      return std::unexpected(range_refusal(ErrorCode::InvalidArgument, "Report range length must be positive"));
    if (*length > kReportRangeBytes)
      return std::unexpected(range_refusal(ErrorCode::LimitExceeded, "Report range exceeds 256 KiB"));
    if (offset > UINT64_MAX - *length)
      return std::unexpected(range_refusal(ErrorCode::InvalidArgument, "Report range overflow"));
    end = core::floor_char_boundary(text, static_cast<std::size_t>(std::min<std::uint64_t>(offset + *length, text.size())));
    if (end <= start && start < text.size())
      return std::unexpected(
          range_refusal(ErrorCode::InvalidArgument, "The range must fit at least one UTF-8 character"));
  } else {
    end = bounded_prefix_end(text, start);
  }
  ReportText out;
  out.report_id = std::string(report_id);
  out.revision = std::string(revision);
  if (const auto* index = std::get_if<core::json::Size>(&part)) out.message_index = *index;
  else out.content = std::get<ReportContent>(part);
  out.text = std::string(text.substr(start, end - start));
  out.total_bytes = text.size();
  out.offset = offset;
  out.length = end - start;
  out.truncated = start > 0 || end < text.size();
  if (end < text.size()) out.next_offset = end;
  return out;
}

}  // namespace quillet::application_api_types
